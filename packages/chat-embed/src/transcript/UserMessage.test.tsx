import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import type { UIMessage } from "ai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderWithCardContexts, testCardContexts } from "./testCardContexts";
import { UserMessage } from "./UserMessage";

const createObjectURL = vi.fn((_blob: Blob) => "blob:thumb");
const revokeObjectURL = vi.fn();

beforeEach(() => {
  Object.assign(URL, { createObjectURL, revokeObjectURL });
});
afterEach(() => {
  cleanup();
  createObjectURL.mockClear();
  revokeObjectURL.mockClear();
});

const userMessage = (url: string, mediaType = "image/png"): UIMessage => ({
  id: "u1",
  role: "user",
  parts: [
    { type: "file", url, mediaType, filename: "shot.png" },
    { type: "text", text: "<b>look</b>" },
  ],
});

describe("UserMessage attachments", () => {
  it.each([
    ["image/jpeg", "image/jpeg"],
    ["image/svg+xml", "application/octet-stream"],
  ])("shows an uploaded %s as a thumbnail of type %s and lets it go on unmount", async (type, shownAs) => {
    let signal: AbortSignal | undefined;
    const contexts = testCardContexts({
      resources: {
        fetchAttachment: vi.fn(async (_path: string, abort?: AbortSignal) => {
          signal = abort;
          return new Blob(["x"], { type });
        }),
      },
    });
    const { unmount } = renderWithCardContexts(<UserMessage message={userMessage("/chat/attachments/a-1")} />, contexts);
    await act(async () => undefined);
    expect(contexts.resources.fetchAttachment).toHaveBeenCalledWith("/chat/attachments/a-1", expect.any(AbortSignal));
    expect(screen.getByRole("img", { name: "shot.png" }).getAttribute("src")).toBe("blob:thumb");
    expect(createObjectURL.mock.calls[0]?.[0].type).toBe(shownAs);
    expect(screen.getByText("<b>look</b>")).toBeTruthy();
    unmount();
    expect(signal?.aborted).toBe(true);
    expect(revokeObjectURL).toHaveBeenCalledWith("blob:thumb");
  });

  it.each([
    ["a failed fetch", "/chat/attachments/a-1", "image/png", () => Promise.reject(new Error("attachment fetch failed: 404"))],
    ["another path", "https://elsewhere.test/chat/attachments/a-1", "image/png", null],
    ["a document", "/chat/attachments/a-1", "application/pdf", null],
  ])("falls back to a file icon for %s", async (_name, url, mediaType, answer) => {
    const contexts = testCardContexts({ resources: { fetchAttachment: vi.fn(answer ?? (async () => new Blob())) } });
    renderWithCardContexts(<UserMessage message={userMessage(url, mediaType)} />, contexts);
    await act(async () => undefined);
    expect(screen.queryByRole("img")).toBeNull();
    expect(screen.getByText("shot.png")).toBeTruthy();
    expect(contexts.resources.fetchAttachment).toHaveBeenCalledTimes(answer ? 1 : 0);
  });

  it("drops a thumbnail that cannot be decoded", async () => {
    const contexts = testCardContexts({ resources: { fetchAttachment: vi.fn(async () => new Blob(["x"], { type: "image/png" })) } });
    renderWithCardContexts(<UserMessage message={userMessage("/chat/attachments/a-1")} />, contexts);
    await act(async () => undefined);
    fireEvent.error(screen.getByRole("img"));
    expect(revokeObjectURL).toHaveBeenCalledWith("blob:thumb");
    expect(screen.queryByRole("img")).toBeNull();
    expect(screen.getByText("shot.png")).toBeTruthy();
  });
});
