import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderWithCardContexts } from "../transcript/testCardContexts";
import { DocumentPreviewPanel } from "./DocumentPreviewPanel";
import type { DocumentResult, TableSheet } from "./documentResult";
import { cellText, tabAfterKey } from "./tablePreview";

afterEach(cleanup);

type TableCell = TableSheet["rows"][number][number];

const sheet = (name: string, rows: TableSheet["rows"], totalRows = rows.length): TableSheet => ({
  name,
  columns: ["key", "points"],
  rows,
  totalRows,
  truncated: rows.length < totalRows,
});
const workbook = (sheets: TableSheet[], neutralisedCount = 0): DocumentResult => ({
  documentId: "6f1c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02",
  filename: "Issues.xlsx",
  format: "xlsx",
  downloadUrl: "https://gw.test/x",
  bytes: 10,
  expiresAt: null,
  deduped: false,
  preview: { sheets, neutralisedCount },
});

function renderPanel(doc: DocumentResult, onClose = vi.fn()) {
  renderWithCardContexts(<DocumentPreviewPanel open={{ document: doc, source: { kind: "table" }, toggle: null }} onClose={onClose} />);
  return onClose;
}

describe("cell text and sheet keys", () => {
  it.each<[TableCell, string]>([
    [null, ""],
    [-0, "0"],
    [1.5, "1.5"],
    [true, "TRUE"],
    [false, "FALSE"],
    ["=SUM(A1)", "=SUM(A1)"],
  ])("%j", (cell, text) => {
    expect(cellText(cell)).toBe(text);
  });

  it.each<[string, number, number | null]>([
    ["ArrowRight", 2, 0],
    ["ArrowLeft", 0, 2],
    ["Home", 2, 0],
    ["End", 0, 2],
    ["a", 1, null],
  ])("%s from %i", (key, from, to) => {
    expect(tabAfterKey(key, from, 3)).toBe(to);
  });
});


describe("DocumentPreviewPanel", () => {
  it("shows a truncated sheet with its caption and notes", () => {
    renderPanel(workbook([sheet("Open", [["ORV-1", 3], ["ORV-2", -0]], 1200)], 2));
    expect(screen.getByRole("complementary", { name: "Preview of Issues.xlsx" })).toBeTruthy();
    expect(screen.getByRole("table").querySelector("caption")?.textContent).toBe("Preview of Issues.xlsx, showing 2 of 1200 rows");
    expect(screen.getByText(`Showing 2 of ${(1200).toLocaleString()} rows — download for the full file.`)).toBeTruthy();
    expect(screen.getByText("2 cells shown with a leading ' to keep them from running as a formula when opened in Excel.")).toBeTruthy();
    expect(screen.getAllByRole("cell").map((cell) => cell.textContent)).toEqual(["ORV-1", "3", "ORV-2", "0"]);
  });

  it("switches sheets with the arrow keys and names the sheet in the caption", () => {
    renderPanel(workbook([sheet("Open", [["ORV-1", 1]]), sheet("Closed", [])]));
    const tabs = screen.getAllByRole("tab");
    fireEvent.keyDown(tabs[0]!, { key: "ArrowLeft" });
    expect(screen.getByRole("tab", { name: "Closed" }).getAttribute("aria-selected")).toBe("true");
    expect(document.activeElement).toBe(screen.getByRole("tab", { name: "Closed" }));
    expect(screen.getByText("No rows to show.")).toBeTruthy();
    expect(screen.getByText("This file has column headers but no data rows.")).toBeTruthy();
    fireEvent.keyDown(screen.getByRole("tab", { name: "Closed" }), { key: "Home" });
    expect(screen.getByRole("table").querySelector("caption")?.textContent).toBe(
      "Preview of Issues.xlsx, sheet Open, showing 1 of 1 rows",
    );
  });

  it("closes on Escape and on its close button", () => {
    const onClose = renderPanel(workbook([sheet("Open", [["ORV-1", 1]])]));
    fireEvent.keyDown(screen.getByRole("table"), { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close preview" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("expands to a full-window dialog that keeps focus inside and hands it back to Expand", () => {
    const onClose = renderPanel(workbook([sheet("Open", [["ORV-1", 1]])]));
    const expand = screen.getByRole("button", { name: "Expand preview" });
    expand.focus();
    fireEvent.click(expand);
    const dialog = screen.getByRole("dialog", { name: "Issues.xlsx" });
    expect(dialog.querySelector("table")).toBeTruthy();
    const page = [...document.body.children].find((element) => !element.contains(dialog)) as HTMLElement;
    expect(page.inert).toBe(true);
    const close = screen.getByRole("button", { name: "Close full window" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(document, { key: "Tab", shiftKey: true });
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(page.inert).toBe(false);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Expand preview" }));
    expect(onClose).not.toHaveBeenCalled();
  });
});
