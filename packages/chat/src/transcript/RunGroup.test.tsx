import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import type { UIMessage } from "ai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageStatus } from "./messageStatus";
import { assistant, doneTool, model, reasoning, text, tool, waitingTool } from "./messageFixtures";
import { modelRoute } from "./modelRoute";
import { groupParts } from "./partGroups";
import { RunGroup } from "./RunGroup";
import { renderWithHandle } from "./testHandle";

afterEach(cleanup);

function runGroup(message: UIMessage, status: MessageStatus) {
  const run = groupParts(message.parts).find((group) => group.kind === "run");
  if (run?.kind !== "run") throw new Error("no run group");
  return <RunGroup message={message} status={status} parts={run.parts} route={modelRoute(message)} />;
}

const header = () => screen.getAllByRole("button")[0] as HTMLElement;

describe("RunGroup", () => {
  it("stays open while paused and names the step it waits at", () => {
    const message = assistant([reasoning(), waitingTool("jira_create_issue", "a")]);
    renderWithHandle(runGroup(message, "requires-action"));
    expect(header().textContent).toContain("Needs your approval · paused at step 2");
    fireEvent.click(header());
    expect(header().getAttribute("aria-expanded")).toBe("true");
    expect(screen.getByText("Waiting for your decision below")).toBeTruthy();
  });

  it("shows a finished run as a pill that opens to its steps and model route", () => {
    const message = assistant([
      model([{ group: "pool/claude", route: "pool/gpt", deployment: "x/gpt" }]),
      reasoning(),
      doneTool("jira_search", "a", "3 issues found", { id: "p", approved: true }),
      text("Done"),
    ]);
    renderWithHandle(runGroup(message, "complete"));
    const pill = header();
    expect(pill.getAttribute("aria-expanded")).toBe("false");
    expect(pill.textContent).toBe("2 steps · 1 approved action · claude (fallback)");
    expect(screen.queryByText("jira_search")).toBeNull();
    fireEvent.click(pill);
    expect(screen.getByText("Model · claude (fallback)")).toBeTruthy();
    expect(screen.getByText("3 issues found")).toBeTruthy();
    expect(screen.getByText("Thought about it")).toBeTruthy();
  });

  describe("timers", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("counts seconds while running and keeps the duration once the run stops", () => {
      const running = assistant([tool("jira_search", "a")]);
      const { rerender } = renderWithHandle(runGroup(running, "running"));
      expect(header().textContent).toBe("Working · step 1 0s");
      act(() => vi.advanceTimersByTime(3000));
      expect(header().textContent).toBe("Working · step 1 3s");
      rerender(runGroup(assistant([doneTool("jira_search", "a", "ok")]), "complete"));
      expect(header().textContent).toBe("Worked for 3s · 1 step");
    });
  });
});
