import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ChatThread } from "@orvia-studio/chat-embed";
import type { MenuItem } from "./menuItem";
import { ThreadHistory, type ThreadHistoryProps } from "./ThreadHistory";

afterEach(cleanup);

const THREADS: ChatThread[] = [
  { id: "fresh" },
  { id: "t-1", title: "Budget review", createdAt: new Date().toISOString() },
  { id: "a/b c", title: "Weekly digest", createdAt: "2020-01-15T10:00:00Z" },
];

function renderHistory(props: Partial<ThreadHistoryProps> = {}) {
  const onOpen = vi.fn();
  const onRename = vi.fn();
  render(
    <ThreadHistory status="ready" threads={THREADS} activeThreadId="t-1" onOpen={onOpen} onRename={onRename} {...props} />,
  );
  return { onOpen, onRename };
}

const rowTitles = () => screen.queryAllByRole("link").map((link) => link.textContent);

describe("ThreadHistory", () => {
  it.each([
    ["loading", "Loading threads…"],
    ["error", "Threads unavailable"],
  ] as const)("while %s says %s and lists nothing", (status, text) => {
    renderHistory({ status });
    expect(screen.getByText(text)).toBeTruthy();
    expect(rowTitles()).toEqual([]);
  });

  it("lists threads under upper-case day groups as links to their addresses", () => {
    renderHistory();
    expect(screen.getAllByRole("heading").map((heading) => heading.textContent)).toEqual(["RECENT", "TODAY", "OLDER"]);
    const today = within(screen.getByRole("group", { name: "Today" }));
    expect(today.getByRole("link", { name: "Budget review" }).getAttribute("href")).toBe("/c/t-1");
    expect(screen.getByRole("link", { name: "Weekly digest" }).getAttribute("href")).toBe("/c/a%2Fb%20c");
    expect(screen.getByRole("link", { name: "New chat" }).getAttribute("href")).toBe("/c/fresh");
    const current = screen.getAllByRole("link").filter((link) => link.getAttribute("aria-current") === "page");
    expect(current.map((link) => link.textContent)).toEqual(["Budget review"]);
  });

  it("filters by the typed text and drops groups left empty", async () => {
    const user = userEvent.setup();
    renderHistory();
    const search = screen.getByRole("searchbox", { name: "Search chats" });
    expect(search.getAttribute("placeholder")).toBe("Search chats");
    await user.type(search, "  DIGEST");
    expect(rowTitles()).toEqual(["Weekly digest"]);
    expect(screen.getAllByRole("heading").map((heading) => heading.textContent)).toEqual(["OLDER"]);
    await user.clear(search);
    await user.type(search, "new");
    expect(rowTitles()).toEqual(["New chat"]);
  });

  it.each([
    ["a plain left click", true, {}],
    ["Ctrl", false, { ctrlKey: true }],
    ["Cmd", false, { metaKey: true }],
    ["Shift", false, { shiftKey: true }],
    ["Alt", false, { altKey: true }],
    ["another button", false, { button: 1 }],
  ])("%s on a row opens the thread in place: %s", (_case, inPlace, init) => {
    const { onOpen } = renderHistory();
    const notPrevented = fireEvent.click(screen.getByRole("link", { name: "Weekly digest" }), init);
    expect(notPrevented).toBe(!inPlace);
    expect(onOpen.mock.calls).toEqual(inPlace ? [["a/b c"]] : []);
  });

  describe("renaming", () => {
    async function startEditing() {
      const user = userEvent.setup();
      const { onRename } = renderHistory();
      const pencil = screen.getByRole("button", { name: "Rename Budget review" });
      expect(pencil.getAttribute("title")).toBe("Rename chat");
      await user.click(pencil);
      const field = screen.getByRole("textbox", { name: "Thread name" }) as HTMLInputElement;
      return { user, onRename, field };
    }

    it("opens a focused field holding the title", async () => {
      const { field } = await startEditing();
      expect(field.value).toBe("Budget review");
      expect(field.maxLength).toBe(300);
      expect(document.activeElement).toBe(field);
      expect(screen.queryByRole("link", { name: "Budget review" })).toBeNull();
    });

    it.each([
      ["Enter", "{Enter}", [["t-1", "Q3 budget"]], true],
      ["leaving the field", "{Tab}", [["t-1", "Q3 budget"]], false],
      ["Escape", "{Escape}", [], true],
    ])("%s ends the edit with the calls %j", async (_case, keys, calls, focusOnPencil) => {
      const { user, onRename, field } = await startEditing();
      await user.clear(field);
      await user.type(field, `  Q3 budget  ${keys}`);
      expect(screen.queryByRole("textbox", { name: "Thread name" })).toBeNull();
      const pencil = screen.getByRole("button", { name: "Rename Budget review" });
      expect(document.activeElement === pencil).toBe(focusOnPencil);
      await user.click(document.body);
      expect(onRename.mock.calls).toEqual(calls);
    });

    it("commits once when the field loses focus while Enter is being handled", async () => {
      const { user, onRename, field } = await startEditing();
      onRename.mockImplementation(() => (document.activeElement as HTMLElement | null)?.blur());
      await user.clear(field);
      await user.type(field, "Renamed{Enter}");
      expect(onRename.mock.calls).toEqual([["t-1", "Renamed"]]);
    });

    it.each([
      ["blank text", "   "],
      ["the unchanged title", "Budget review "],
    ])("saves nothing for %s", async (_case, text) => {
      const { user, onRename, field } = await startEditing();
      await user.clear(field);
      await user.type(field, `${text}{Enter}`);
      expect(onRename).not.toHaveBeenCalled();
      expect(screen.getByRole("link", { name: "Budget review" })).toBeTruthy();
    });
  });

  it("offers the More menu only for threads that have menu items", async () => {
    const user = userEvent.setup();
    const run = vi.fn();
    const menuItems = (thread: ChatThread): MenuItem[] =>
      thread.id === "t-1" ? [{ kind: "action", label: "Remove from agent", run }] : [];
    renderHistory({ menuItems });
    expect(screen.queryByRole("button", { name: "More for Weekly digest" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "More for Budget review" }));
    await user.click(screen.getByRole("menuitem", { name: "Remove from agent" }));
    expect(run).toHaveBeenCalledOnce();
  });
});
