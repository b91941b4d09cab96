import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import type { UIMessage } from "ai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageStatus } from "./messageStatus";
import { assistant, doneTool, model, reasoning, text, tool, waitingTool } from "./messageFixtures";
import { modelRoute } from "./modelRoute";
import { groupParts } from "./partGroups";
import { RunGroup } from "./RunGroup";
import { renderWithCardContexts } from "./testCardContexts";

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
    renderWithCardContexts(runGroup(message, "requires-action"));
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
    renderWithCardContexts(runGroup(message, "complete"));
    const pill = header();
    expect(pill.getAttribute("aria-expanded")).toBe("false");
    expect(pill.textContent).toBe("2 steps · 1 approved action · claude (fallback)");
    expect(screen.queryByText("jira_search")).toBeNull();
    fireEvent.click(pill);
    expect(screen.getByText("Model · claude (fallback)")).toBeTruthy();
    expect(screen.getByText("3 issues found")).toBeTruthy();
    expect(screen.getByText("Thought about it")).toBeTruthy();
  });

  it.each<[string, UIMessage, MessageStatus, string, string | RegExp]>([
    [
      "an approved call that never ran is pending, not an approved action done",
      assistant([tool("jira_create_issue", "a", { state: "approval-responded", approval: { id: "p", approved: true } })]),
      "complete",
      "Working · step 1",
      /^Running…/,
    ],
    [
      "an approved call whose continuation was cut off is not shown as still working",
      assistant([tool("jira_create_issue", "a", { state: "approval-responded", approval: { id: "p", approved: true } })]),
      "incomplete",
      "1 step",
      "Tool call failed",
    ],
    [
      "an approval a newer message passed over did not run and cannot be answered",
      assistant([waitingTool("jira_create_issue", "a", {}, { resolution: "expired" }), text("Moving on")]),
      "complete",
      "1 step",
      "Not run · a newer message was sent",
    ],
    [
      "a call cut off by Stop",
      assistant([tool("jira_search", "a", { state: "output-error", errorText: "Stopped before it finished." }), text("Hel")]),
      "complete",
      "1 step",
      "Tool call failed",
    ],
  ])("%s", (_name, message, status, headerText, row) => {
    renderWithCardContexts(runGroup(message, status));
    expect(header().textContent).toContain(headerText);
    if (header().getAttribute("aria-expanded") === "false") fireEvent.click(header());
    expect(screen.getByText(row)).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Approve/ })).toBeNull();
    expect(screen.queryByText("Waiting for your decision below")).toBeNull();
  });

  describe("timers", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("counts seconds while running and keeps the duration once the run stops", () => {
      const running = assistant([tool("jira_search", "a")]);
      const { rerender } = renderWithCardContexts(runGroup(running, "running"));
      expect(header().textContent).toBe("Working · step 1 0s");
      act(() => vi.advanceTimersByTime(3000));
      expect(header().textContent).toBe("Working · step 1 3s");
      rerender(runGroup(assistant([doneTool("jira_search", "a", "ok")]), "complete"));
      expect(header().textContent).toBe("Worked for 3s · 1 step");
    });
  });
});
