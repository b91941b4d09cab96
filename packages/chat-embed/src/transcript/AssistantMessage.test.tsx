import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { AssistantMessage } from "./AssistantMessage";
import { loadMarkdownRenderer } from "./markdownRenderer";
import { assistant, doneTool, reasoning, source, text, tool } from "./messageFixtures";
import type { MessageStatus } from "./messageStatus";
import { renderWithCardContexts, testCardContexts } from "./testCardContexts";

beforeAll(loadMarkdownRenderer);
afterEach(cleanup);

const finished = assistant([
  reasoning(),
  doneTool("jira_search", "a"),
  doneTool("jira_get", "b"),
  text("Found it ![chart](https://tracker.test/c.png)"),
  doneTool("slack_post", "c"),
  source("https://docs.test/guide", "Guide"),
  source("ftp://files.test/x"),
]);

const show = (status: MessageStatus, message = finished, contexts = testCardContexts()) =>
  renderWithCardContexts(<AssistantMessage message={message} status={status} isLast />, contexts);

describe("AssistantMessage", () => {
  it("renders runs, text and numbered sources in order", () => {
    const { container } = show("complete");
    const pills = [...container.querySelectorAll(".ochat-run-pill")].map((pill) => pill.textContent);
    expect(pills).toEqual(["3 steps", "1 step"]);
    expect(screen.getByText(/Found it/)).toBeTruthy();
    expect(container.querySelector(".ochat-markdown img")).toBeNull();
    const chips = [...container.querySelectorAll(".ochat-source")];
    expect(chips.map((chip) => [chip.tagName, chip.textContent])).toEqual([
      ["A", "1Guide"],
      ["SPAN", "2files.test"],
    ]);
    expect(chips[0]?.getAttribute("rel")).toBe("noopener noreferrer");
  });

  describe("copy", () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    beforeEach(() => {
      vi.useFakeTimers();
      Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    });
    afterEach(() => {
      vi.useRealTimers();
      Reflect.deleteProperty(navigator, "clipboard");
      writeText.mockClear();
    });

    it("copies the text with outside images as links and says so for three seconds", async () => {
      show("complete");
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy message" })));
      expect(writeText).toHaveBeenCalledWith("Found it [chart](https://tracker.test/c.png)");
      expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
      act(() => vi.advanceTimersByTime(2999));
      expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.getByRole("button", { name: "Copy message" })).toBeTruthy();
    });

    it("is hidden while the message streams and disabled without text", () => {
      const { rerender } = show("running");
      expect(screen.queryByRole("button", { name: "Copy message" })).toBeNull();
      rerender(<AssistantMessage message={assistant([doneTool("a_b", "x")])} status="complete" isLast />);
      expect(screen.getByRole("button", { name: "Copy message" }).hasAttribute("disabled")).toBe(true);
    });
  });

  it("offers Retry under a failed run, and the recovery card in its place while the reply is re-read", () => {
    const contexts = testCardContexts({ runtime: { lastRequest: () => ({ kind: "continuation", sent: true, signedOut: false, turnCutOff: false }) } });
    const view = () => (
      <div className="ochat-view">
        <AssistantMessage message={finished} status="incomplete" isLast />
        <textarea className="ochat-composer__input" aria-label="Message" />
      </div>
    );
    const { rerender } = renderWithCardContexts(view(), contexts);
    expect(screen.getByText("The response was interrupted.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(contexts.runtime.retryContinuation).toHaveBeenCalledTimes(1);

    let recovery: ReturnType<typeof contexts.runtime.historyRecovery> = { messageId: finished.id, state: "failed" };
    contexts.runtime.historyRecovery = () => recovery;
    rerender(view());
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    expect(screen.getByText("The latest reply is unavailable.")).toBeTruthy();
    const refresh = screen.getByRole("button", { name: "Refresh reply" });
    refresh.focus();
    fireEvent.click(refresh);
    expect(contexts.runtime.runHistoryRecovery).toHaveBeenCalledTimes(1);

    recovery = { messageId: finished.id, state: "checking" };
    rerender(view());
    expect(screen.getByRole("status", { name: "Checking saved conversation" })).toBeTruthy();
    fireEvent.click(refresh);
    expect(contexts.runtime.runHistoryRecovery).toHaveBeenCalledTimes(1);

    recovery = null;
    rerender(view());
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Message" }));
  });

  it.each([
    ["text streaming", [text("Hel")], true],
    ["no parts yet", [], true],
    ["a run group shows its own progress", [text("a"), tool("jira_search", "a")], false],
    ["a widget call without result", [tool("ask_human", "q")], false],
    ["a widget call with its result", [doneTool("ask_human", "q")], true],
  ])("working indicator: %s", (_name, parts, shown) => {
    show("running", assistant(parts));
    expect(screen.queryByText("Working…") !== null).toBe(shown);
  });
});
