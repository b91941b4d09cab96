import type { UIMessage } from "ai";
import { countedNoun } from "./countedNoun";
import type { MessageStatus } from "./messageStatus";
import { lastContentIndex, type IndexedPart } from "./partGroups";
import { isWaitingForDecision } from "./toolCallFacts";
import { approvalOf, hasResult, isToolPart, type ToolPart } from "./toolParts";

/** Approved, and to run when the run continues. */
const awaitsRun = (part: ToolPart) => approvalOf(part)?.approved === true && !hasResult(part);

export interface RunSummary {
  steps: number;
  approvedActions: number;
  /** 1-based step the run is paused at, or null. */
  pausedAtStep: number | null;
  pendingApproval: boolean;
  running: boolean;
}

export function runSummary(run: readonly IndexedPart[], message: UIMessage, status: MessageStatus): RunSummary {
  const tail = run.length > 0 && run[run.length - 1]?.index === lastContentIndex(message.parts);
  let approvedActions = 0;
  let waitingStep: number | null = null;
  let lastToolStep: number | null = null;
  let approvedNotRun = false;
  run.forEach(({ part }, position) => {
    if (!isToolPart(part)) return;
    lastToolStep = position + 1;
    if (approvalOf(part)?.approved === true) approvedActions++;
    if (awaitsRun(part)) approvedNotRun = true;
    if (waitingStep === null && isWaitingForDecision(part)) waitingStep = position + 1;
  });
  const pausedAtStep = waitingStep ?? (tail && status === "requires-action" ? lastToolStep : null);
  return {
    steps: run.length,
    approvedActions,
    pausedAtStep,
    pendingApproval: pausedAtStep !== null,
    running: (tail && status === "running") || (approvedNotRun && pausedAtStep === null && status !== "incomplete"),
  };
}

export interface RunSummaryTexts {
  primary: string;
  /** The remaining items, each prefixed "· "; "" when there are none. */
  meta: string;
}

export function runSummaryTexts(summary: RunSummary, durationMs: number | null): RunSummaryTexts {
  const items: string[] = [];
  if (durationMs !== null) items.push(`Worked for ${Math.max(1, Math.round(durationMs / 1000))}s`);
  items.push(countedNoun(summary.steps, "step", "steps"));
  if (summary.approvedActions > 0) {
    items.push(countedNoun(summary.approvedActions, "approved action", "approved actions"));
  }
  const [primary = "", ...rest] = items;
  return { primary, meta: rest.map((item) => `· ${item}`).join(" ") };
}
