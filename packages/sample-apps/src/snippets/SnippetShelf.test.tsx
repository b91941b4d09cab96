import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bodyOf, json, renderApp, text } from "../hosting/testing/renderApp";
import { SnippetShelf } from "./SnippetShelf";

afterEach(cleanup);

const rows = [
  { key: "a", value: { title: "Disk use", code: "du -sh *" } },
  { key: "b", value: { title: "Tail logs", code: "journalctl -f" } },
];

describe("Snippet Shelf explanations", () => {
  it.each([
    { reply: json(200, { content: "Shows the size of each entry.", model: "m", usage: {} }), shown: "Shows the size of each entry.", offered: true },
    { reply: text(503, ""), shown: "Explanations are not available right now; copying still works.", offered: false },
    { reply: json(400, { error: "model x is not allowed" }), shown: "model x is not allowed", offered: true },
  ])("asks about one snippet under the app's id and shows “$shown”", async ({ reply, shown, offered }) => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const app = renderApp(SnippetShelf, "snippets", {
      rows,
      answer: (request) => (request.url.endsWith("/api/llm/messages") ? reply : undefined),
    });
    fireEvent.click(await screen.findByRole("button", { name: "Explain Disk use" }));
    const note = await screen.findByText(shown);
    // An explanation or its error sits with the snippet it is about.
    expect(note.closest("li")?.textContent?.includes("du -sh") ?? false).toBe(offered);
    expect(screen.queryAllByRole("button", { name: /^Explain / })).toHaveLength(offered ? 2 : 0);
    const [call] = app.sent("POST", "/api/llm/messages");
    expect(call?.headers["X-Orvia-App"]).toBe("snippets");
    expect(bodyOf(call)).toMatchObject({ messages: [{ role: "user", content: expect.stringContaining("du -sh *") }] });

    fireEvent.click(screen.getAllByRole("button", { name: "Copy" })[1]!);
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "snippet_reused" }]));
    expect(writeText).toHaveBeenCalledWith("journalctl -f");
  });
});
