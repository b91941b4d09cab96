import { describe, expect, it } from "vitest";
import type { MessageStatus } from "./messageStatus";
import { assistant, doneTool, model, reasoning, source, text, tool, waitingTool } from "./messageFixtures";
import { groupParts, type PartGroup } from "./partGroups";
import { runSummary, runSummaryTexts } from "./runSummary";
import type { MessagePart } from "./toolParts";

const shape = (groups: PartGroup[]) =>
  groups.map((group) => (group.kind === "run" ? `${group.key}:${group.parts.length}` : group.part.type));

describe("groupParts", () => {
  it.each<[string, MessagePart[], string[]]>([
    [
      "reasoning and calls fold into runs; text ends one",
      [reasoning(), doneTool("jira_search", "a"), doneTool("jira_get", "b"), text("x"), doneTool("slack_post", "c")],
      ["run-0:3", "text", "run-4:1"],
    ],
    ["a model part between calls does not split them", [doneTool("a_b", "a"), model([]), doneTool("a_c", "b")], ["run-0:2"]],
    ["step markers do not split a run", [{ type: "step-start" }, tool("a_b", "a"), { type: "step-start" }, tool("a_c", "b")], ["run-1:2"]],
    ["a widget tool stands alone", [tool("a_b", "a"), tool("ask_human", "q"), tool("a_c", "b")], ["run-0:1", "tool-ask_human", "run-2:1"]],
    ["sources and other data stand alone", [tool("a_b", "a"), source("https://x.test"), { type: "data-note", data: 1 } as MessagePart], ["run-0:1", "source-url", "data-note"]],
    ["no parts, no groups", [], []],
  ])("%s", (_name, parts, expected) => {
    expect(shape(groupParts(parts))).toEqual(expected);
  });
});

function summaryOf(parts: MessagePart[], status: MessageStatus, group = 0) {
  const message = assistant(parts);
  const run = groupParts(parts).filter((entry) => entry.kind === "run")[group];
  if (run?.kind !== "run") throw new Error("no run group");
  return runSummary(run.parts, message, status);
}

describe("runSummary", () => {
  it.each<[string, MessagePart[], MessageStatus, object]>([
    [
      "paused at the first waiting call",
      [reasoning(), waitingTool("a_b", "a"), waitingTool("a_c", "b")],
      "requires-action",
      { steps: 3, pausedAtStep: 2, pendingApproval: true, running: false },
    ],
    [
      "a stopped tail without approvals pauses at its last call",
      [tool("a_b", "a"), reasoning(), tool("a_c", "b"), model([]), source("https://s.test")],
      "requires-action",
      { steps: 3, pausedAtStep: 3, pendingApproval: true, running: false },
    ],
    [
      "running only while it is the tail",
      [doneTool("a_b", "a", "ok", { id: "p", approved: true }), tool("a_c", "b")],
      "running",
      { steps: 2, approvedActions: 1, pausedAtStep: null, running: true },
    ],
    ["text after the run: not the tail", [tool("a_b", "a"), text("done")], "running", { running: false, pausedAtStep: null }],
    [
      "an automatic or lapsed approval does not pause",
      [
        tool("a_b", "a", { state: "approval-requested", approval: { id: "x", isAutomatic: true } }),
        tool("a_c", "b", { state: "approval-requested", approval: { id: "y", resolution: "expired" } }),
      ],
      "complete",
      { pausedAtStep: null, pendingApproval: false },
    ],
  ])("%s", (_name, parts, status, expected) => {
    expect(summaryOf(parts, status)).toMatchObject(expected);
  });

  it.each([
    [{ steps: 1, approvedActions: 0 }, null, { primary: "1 step", meta: "" }],
    [{ steps: 3, approvedActions: 1 }, null, { primary: "3 steps", meta: "· 1 approved action" }],
    [{ steps: 2, approvedActions: 2 }, 12_400, { primary: "Worked for 12s", meta: "· 2 steps · 2 approved actions" }],
    [{ steps: 2, approvedActions: 0 }, 200, { primary: "Worked for 1s", meta: "· 2 steps" }],
  ])("texts for %o after %s ms", (counts, duration, expected) => {
    const summary = { ...counts, pausedAtStep: null, pendingApproval: false, running: false };
    expect(runSummaryTexts(summary, duration)).toEqual(expected);
  });
});
