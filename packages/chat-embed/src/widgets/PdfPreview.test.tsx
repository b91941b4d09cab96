import { act, cleanup, renderHook, screen } from "@testing-library/react";
import { GatewayAuthError } from "@orvia-studio/sdk";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DocumentGoneError } from "../client";
import type { DocumentViewLink } from "../client/records";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import type { DocumentResult } from "./documentResult";
import { PdfPreview } from "./PdfPreview";
import { refreshDue, useViewLinkRefresh, type RefreshResult } from "./viewLinkRefresh";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const pdf: DocumentResult = {
  documentId: "6f1c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02",
  filename: "Policy.pdf",
  format: "pdf",
  downloadUrl: "https://gw.test/x",
  bytes: 10,
  expiresAt: null,
  deduped: false,
  preview: null,
};

const renderPdf = (mint: () => Promise<DocumentViewLink>) =>
  renderWithCardContexts(<PdfPreview document={pdf} />, testCardContexts({ widgets: { mintDocumentViewLink: vi.fn(mint) } }));

describe("PdfPreview", () => {
  it("frames an inline view link without referrer", async () => {
    renderPdf(async () => ({ url: "https://gw.test/view?sig=1", disposition: "inline", expiresAt: null }));
    const frame = await screen.findByTitle("Preview of Policy.pdf");
    expect(frame.getAttribute("src")).toBe("https://gw.test/view?sig=1");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
  });

  it.each<[string, () => Promise<DocumentViewLink>, string, boolean]>([
    ["an attachment link", async () => ({ url: "https://gw.test/v", disposition: "attachment", expiresAt: null }), "This file can't be previewed here.", true],
    ["a gone document", async () => Promise.reject(new DocumentGoneError()), "This document is no longer available — documents are kept for about 30 days.", false],
    ["an expired session", async () => Promise.reject(new GatewayAuthError()), "Your session expired. Sign in again, then preview.", false],
    ["any other failure", async () => Promise.reject(new Error("x")), "Could not load the preview.", true],
  ])("says why it cannot show %s", async (_name, mint, text, download) => {
    renderPdf(mint);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Download" }) !== null).toBe(download);
    expect(screen.queryByTitle("Preview of Policy.pdf")).toBeNull();
  });
});

describe("view link refresh", () => {
  it.each<[number, boolean]>([
    [-300_001, false],
    [-300_000, true],
    [-240_000, true],
  ])("a link %i ms from expiry is due: %s", (offset, due) => {
    expect(refreshDue(1_000_000 + offset, 1_000_000)).toBe(due);
  });

  function track(expiresAt: number, results: RefreshResult[]) {
    vi.useFakeTimers();
    let clock = 0;
    const refresh = vi.fn(async () => results.shift() ?? "done");
    renderHook(() => useViewLinkRefresh(expiresAt, refresh, () => clock));
    const advance = async (ms: number) => {
      clock += ms;
      await act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
    };
    return { refresh, advance, event: (name: string) => act(() => void window.dispatchEvent(new Event(name))) };
  }

  it("mints a link that expires in four minutes at the next check, and only once after it is done", async () => {
    const { refresh, advance } = track(240_000, ["done"]);
    await advance(59_999);
    expect(refresh).not.toHaveBeenCalled();
    await advance(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    await advance(180_000);
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("tries again at the next check after a failure", async () => {
    const { refresh, advance } = track(240_000, ["retry", "done"]);
    await advance(60_000);
    await advance(60_000);
    await advance(60_000);
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it("checks on focus at most once a minute and whenever the browser comes back online", async () => {
    const { refresh, event } = track(100_000, ["retry", "retry", "retry"]);
    await event("focus");
    await event("focus");
    expect(refresh).toHaveBeenCalledTimes(1);
    await event("online");
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it("leaves a link far from expiry alone", async () => {
    const { refresh, advance, event } = track(3_600_000, []);
    await event("online");
    await advance(120_000);
    expect(refresh).not.toHaveBeenCalled();
  });
});
