import type { UIMessage } from "ai";
import { lastContentIndex, type PartGroup } from "./partGroups";
import { argumentText, hasResult, isToolPart } from "./toolParts";

/** Elapsed time as "<s>s" under a minute, "<m>m <s>s" from one minute. */
export function elapsedText(ms: number): string {
  const seconds = Math.floor(ms / 1000);
  return seconds < 60 ? `${seconds}s` : `${Math.floor(seconds / 60)}m ${seconds % 60}s`;
}

export function workingText(msSinceActivity: number): string {
  if (msSinceActivity < 5000) return "Working…";
  if (msSinceActivity < 30000) return `Working · ${elapsedText(msSinceActivity)}`;
  return `Still working · ${elapsedText(msSinceActivity)}`;
}

/** Changes whenever the message visibly progresses; the indicator counts from its last change. */
export function activityKey(message: UIMessage): string {
  const last = message.parts[message.parts.length - 1];
  const textLength = last && "text" in last && typeof last.text === "string" ? last.text.length : 0;
  const argumentLength = last && isToolPart(last) ? argumentText(last).length : 0;
  const result = last !== undefined && isToolPart(last) && hasResult(last);
  return `${message.parts.length}:${textLength}:${argumentLength}:${result}`;
}

/** A running message shows the indicator unless a run group already shows its own progress. */
export function showsWorkingIndicator(message: UIMessage, groups: readonly PartGroup[]): boolean {
  const index = lastContentIndex(message.parts);
  if (index === -1) return true;
  const inRun = groups.some((group) => group.kind === "run" && group.parts.some((entry) => entry.index === index));
  if (inRun) return false;
  const part = message.parts[index];
  return part === undefined || !isToolPart(part) || hasResult(part);
}
