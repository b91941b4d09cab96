import { readToolResult } from "./toolResult";

/** A document a `documents_create` or `documents_link` call produced, as the card shows it. */
export interface DocumentResult {
  documentId: string;
  filename: string;
  format: string;
  downloadUrl: string;
  bytes: number | null;
  expiresAt: string | null;
  deduped: boolean;
  preview: TablePreview | null;
}

export type TableCell = string | number | boolean | null;

export interface TableSheet {
  name: string;
  columns: string[];
  rows: TableCell[][];
  totalRows: number;
  truncated: boolean;
}

export interface TablePreview {
  sheets: TableSheet[];
  neutralisedCount: number;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const FILENAME_LIMIT = 200;
const MAX_SHEETS = 50;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A file name safe to show as text: control and format (bidi) characters become spaces. */
export function cleanFilename(name: string): string {
  const cleaned = name
    .replace(/[\p{Cc}\p{Cf}]/gu, " ")
    .replace(/\s+/gu, " ")
    .trim();
  return Array.from(cleaned).slice(0, FILENAME_LIMIT).join("").trim();
}

function httpUrl(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

const isCell = (cell: unknown): cell is TableCell =>
  cell === null ||
  typeof cell === "string" ||
  typeof cell === "boolean" ||
  (typeof cell === "number" && Number.isFinite(cell));

function readSheet(value: unknown): TableSheet | null {
  if (!isRecord(value) || typeof value["name"] !== "string") return null;
  const { columns, rows, totalRows, truncated } = value;
  if (!Array.isArray(columns) || columns.length === 0 || !columns.every((column) => typeof column === "string")) {
    return null;
  }
  if (!Array.isArray(rows)) return null;
  const validRows = rows.every((row) => Array.isArray(row) && row.length === columns.length && row.every(isCell));
  if (!validRows) return null;
  if (typeof totalRows !== "number" || !Number.isInteger(totalRows) || totalRows < rows.length) return null;
  if (truncated !== rows.length < totalRows) return null;
  return { name: value["name"], columns: columns as string[], rows: rows as TableCell[][], totalRows, truncated };
}

/** A table preview whose every sheet holds; any fault drops the whole preview. */
export function readTablePreview(value: unknown): TablePreview | null {
  if (!isRecord(value) || !Array.isArray(value["sheets"])) return null;
  const { sheets, neutralisedCount } = value;
  if (sheets.length < 1 || sheets.length > MAX_SHEETS) return null;
  const read = sheets.map(readSheet);
  if (read.some((sheet) => sheet === null)) return null;
  if (neutralisedCount !== undefined && !(Number.isInteger(neutralisedCount) && (neutralisedCount as number) >= 0)) {
    return null;
  }
  return { sheets: read as TableSheet[], neutralisedCount: (neutralisedCount as number | undefined) ?? 0 };
}

/** The document a tool result describes, or null when any of its fields fails. */
export function readDocumentResult(output: unknown): DocumentResult | null {
  const result = readToolResult(output);
  if (!isRecord(result)) return null;
  const { documentId, filename, format, bytes, expiresAt } = result;
  if (typeof documentId !== "string" || !UUID.test(documentId)) return null;
  if (typeof filename !== "string" || typeof format !== "string" || format === "") return null;
  const name = cleanFilename(filename);
  const downloadUrl = httpUrl(result["downloadUrl"]);
  if (name === "" || downloadUrl === null) return null;
  if (bytes !== undefined && bytes !== null && (typeof bytes !== "number" || !Number.isFinite(bytes))) return null;
  if (expiresAt !== undefined && expiresAt !== null && typeof expiresAt !== "string") return null;
  return {
    documentId,
    filename: name,
    format,
    downloadUrl,
    bytes: typeof bytes === "number" ? bytes : null,
    expiresAt: typeof expiresAt === "string" ? expiresAt : null,
    deduped: result["deduped"] === true,
    preview: readTablePreview(result["preview"]),
  };
}

/** "<n> B", "<x.y> KB" or "<x.y> MB"; nothing for an unknown or negative size. */
export function formatDocumentSize(bytes: number | null): string | null {
  if (bytes === null || bytes < 0) return null;
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
