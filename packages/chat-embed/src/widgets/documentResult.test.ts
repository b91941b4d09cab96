import { describe, expect, it } from "vitest";
import { cleanFilename, formatDocumentSize, readDocumentResult, readTablePreview } from "./documentResult";

const ID = "6f1c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
const valid = {
  documentId: ID,
  filename: "Q3 report.csv",
  format: "csv",
  downloadUrl: "https://gw.test/api/documents/x/content?sig=1",
  bytes: 2048,
  expiresAt: null,
};
const sheet = { name: "Sheet1", columns: ["a", "b"], rows: [["x", 1], [null, true]], totalRows: 2, truncated: false };

describe("readDocumentResult", () => {
  it.each<[string, unknown]>([
    ["an object", valid],
    ["JSON text", JSON.stringify(valid)],
    ["content items", { content: [{ text: JSON.stringify(valid).slice(0, 10) }, { text: JSON.stringify(valid).slice(10) }] }],
  ])("reads %s", (_name, output) => {
    expect(readDocumentResult(output)).toMatchObject({ documentId: ID, filename: "Q3 report.csv", bytes: 2048, preview: null });
  });

  it.each<[string, Record<string, unknown>]>([
    ["a documentId that is not a UUID", { documentId: "doc-1" }],
    ["an ftp download URL", { downloadUrl: "ftp://gw.test/file" }],
    ["a relative download URL", { downloadUrl: "/api/documents/x" }],
    ["a file name of only control characters", { filename: "\u0000\u202E" }],
    ["a size that is not a number", { bytes: "2 KB" }],
  ])("is no document with %s", (_name, change) => {
    expect(readDocumentResult({ ...valid, ...change })).toBeNull();
  });

  it("keeps the card but drops a preview with a faulty sheet", () => {
    const faulty = { sheets: [{ ...sheet, rows: [["x", 1], ["y", 2, 3]] }] };
    const document = readDocumentResult({ ...valid, preview: faulty });
    expect(document?.preview).toBeNull();
    expect(readDocumentResult({ ...valid, preview: { sheets: [sheet] } })?.preview?.sheets).toHaveLength(1);
  });
});

describe("readTablePreview", () => {
  it.each<[string, unknown, boolean]>([
    ["a valid sheet with a neutralised count", { sheets: [sheet], neutralisedCount: 2 }, true],
    ["no sheets", { sheets: [] }, false],
    ["51 sheets", { sheets: Array.from({ length: 51 }, () => sheet) }, false],
    ["no columns", { sheets: [{ ...sheet, columns: [] }] }, false],
    ["an object cell", { sheets: [{ ...sheet, rows: [["x", {}], [null, 1]] }] }, false],
    ["an infinite cell", { sheets: [{ ...sheet, rows: [["x", Infinity], [null, 1]] }] }, false],
    ["a total below the rows shown", { sheets: [{ ...sheet, totalRows: 1 }] }, false],
    ["truncated while every row is shown", { sheets: [{ ...sheet, truncated: true }] }, false],
    ["more rows not marked truncated", { sheets: [{ ...sheet, totalRows: 9 }] }, false],
    ["truncated with more rows", { sheets: [{ ...sheet, totalRows: 9, truncated: true }] }, true],
    ["a negative neutralised count", { sheets: [sheet], neutralisedCount: -1 }, false],
  ])("%s", (_name, preview, kept) => {
    expect(readTablePreview(preview) !== null).toBe(kept);
  });
});

describe("cleanFilename and formatDocumentSize", () => {
  it("turns control and bidi characters into spaces and cuts to 200 characters", () => {
    expect(cleanFilename(" evil\u202Efdp.exe\nname ")).toBe("evil fdp.exe name");
    expect(Array.from(cleanFilename("é".repeat(250)))).toHaveLength(200);
  });

  it.each<[number | null, string | null]>([
    [null, null],
    [-1, null],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
  ])("%s bytes", (bytes, text) => {
    expect(formatDocumentSize(bytes)).toBe(text);
  });
});
