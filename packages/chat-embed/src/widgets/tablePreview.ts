import type { TableCell, TableSheet } from "./documentResult";

/** A cell as the grid writes it: null empty, numbers as written (negative zero "0"), booleans in capitals. */
export function cellText(cell: TableCell): string {
  if (cell === null) return "";
  if (typeof cell === "boolean") return cell ? "TRUE" : "FALSE";
  if (typeof cell === "number") return Object.is(cell, -0) ? "0" : String(cell);
  return cell;
}

export function gridCaption(filename: string, sheet: TableSheet, named: boolean): string {
  const where = named ? `, sheet ${sheet.name}` : "";
  return `Preview of ${filename}${where}, showing ${sheet.rows.length} of ${sheet.totalRows} rows`;
}

export function truncationNote(sheet: TableSheet): string | null {
  if (!sheet.truncated) return null;
  return `Showing ${sheet.rows.length.toLocaleString()} of ${sheet.totalRows.toLocaleString()} rows — download for the full file.`;
}

export function neutralisedNote(count: number): string | null {
  if (count <= 0) return null;
  return `${count} ${count === 1 ? "cell" : "cells"} shown with a leading ' to keep them from running as a formula when opened in Excel.`;
}

/** The tab a key moves to among `count` tabs: arrows wrap, Home and End jump; null for other keys. */
export function tabAfterKey(key: string, current: number, count: number): number | null {
  if (key === "ArrowRight") return (current + 1) % count;
  if (key === "ArrowLeft") return (current - 1 + count) % count;
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return null;
}
