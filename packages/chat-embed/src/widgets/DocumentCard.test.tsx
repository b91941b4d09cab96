import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { GatewayAuthError } from "@orvia-studio/sdk";
import { DocumentGoneError } from "../client";
import { assistant, tool } from "../transcript/messageFixtures";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import { DocumentCard, previewSource } from "./DocumentCard";
import { readDocumentResult } from "./documentResult";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const result = {
  documentId: "6f1c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02",
  filename: "Q3 report.pdf",
  format: "pdf",
  downloadUrl: "https://gw.test/api/documents/old",
  bytes: 5 * 1048576,
  deduped: true,
};
const part = tool("documents_create", "d1", { state: "output-available", output: result });

function renderDocument(contexts = testCardContexts()) {
  renderWithCardContexts(<DocumentCard message={assistant([part])} part={part} status="complete" />, contexts);
  return contexts;
}

describe("DocumentCard", () => {
  it("shows the file and, on a plain click, opens a fresh link in a new context without opener", async () => {
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    const contexts = renderDocument();
    expect(screen.getByText("PDF · 5.0 MB")).toBeTruthy();
    expect(screen.getByText("Already stored, so this is the existing file under its original name.")).toBeTruthy();
    const link = screen.getByRole("link", { name: "Download" });
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
    fireEvent.click(link);
    await waitFor(() => expect(opened).toHaveBeenCalledWith("https://gw.test/download", "_blank", "noopener,noreferrer"));
    expect(contexts.widgets.mintDocumentLink).toHaveBeenCalledWith(result.documentId);
  });

  it("hands the fresh link to the system browser on the desktop", async () => {
    const openExternal = vi.fn(async () => undefined);
    const opened = vi.spyOn(window, "open");
    renderDocument(testCardContexts({ resources: { openExternal } }));
    fireEvent.click(screen.getByRole("link", { name: "Download" }));
    await waitFor(() => expect(openExternal).toHaveBeenCalledWith("https://gw.test/download"));
    expect(opened).not.toHaveBeenCalled();
  });

  it("leaves a modified click to the browser", () => {
    const contexts = renderDocument();
    fireEvent.click(screen.getByRole("link", { name: "Download" }), { ctrlKey: true });
    expect(contexts.widgets.mintDocumentLink).not.toHaveBeenCalled();
  });

  it.each<[string, Error, string]>([
    ["gone", new DocumentGoneError(), "This document is no longer available — documents are kept for about 30 days."],
    ["unauthorized", new GatewayAuthError(), "Your session expired. Sign in again, then download."],
    ["anything else", new Error("boom"), "Could not prepare the download. Try again."],
  ])("says why a download failed: %s", async (_name, error, text) => {
    renderDocument(testCardContexts({ widgets: { mintDocumentLink: vi.fn(async () => Promise.reject(error)) } }));
    fireEvent.click(screen.getByRole("link", { name: "Download" }));
    expect((await screen.findByRole("alert")).textContent).toBe(text);
  });

  it("falls back to the generic card for a result that is no document", () => {
    const broken = tool("documents_link", "d2", { state: "output-available", output: { ...result, downloadUrl: "ftp://x" } });
    renderWithCardContexts(<DocumentCard message={assistant([broken])} part={broken} status="complete" />);
    expect(screen.getByText("documents_link")).toBeTruthy();
  });

  it.each<[string, Record<string, unknown>, unknown, string | null]>([
    ["a pdf", { format: "pdf" }, {}, "pdf"],
    ["Markdown with its text", { format: "md", filename: "a.md" }, { content: "# Hi" }, "markdown"],
    ["Markdown without text", { format: "md", filename: "a.md" }, { content: " " }, null],
    ["a csv with a table", { format: "csv", preview: { sheets: [{ name: "s", columns: ["a"], rows: [], totalRows: 0, truncated: false }] } }, {}, "table"],
    ["a csv without one", { format: "csv" }, {}, null],
  ])("previews %s", (_name, fields, input, kind) => {
    const document = readDocumentResult({ ...result, ...fields });
    expect(previewSource(document!, input)?.kind ?? null).toBe(kind);
  });

  it("opens and closes its preview in the view's panel", () => {
    const md = tool("documents_create", "d3", {
      state: "output-available",
      input: { content: "# Notes" },
      output: { ...result, format: "md", filename: "Notes.md" },
    });
    const contexts = testCardContexts();
    renderWithCardContexts(<DocumentCard message={assistant([md])} part={md} status="complete" />, contexts);
    fireEvent.click(screen.getByRole("button", { name: "Preview" }));
    expect(contexts.documentPanel.open).toHaveBeenCalledWith(
      expect.objectContaining({ source: { kind: "markdown", text: "# Notes" } }),
    );
  });
});
