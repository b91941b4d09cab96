import type { UIMessage } from "ai";
import type { MessageStatus } from "./messageStatus";
import { approvalOf, hasResult, isToolPart, type ToolPart } from "./toolParts";

export type ToolCallFact = "rejected" | "failed" | "waiting" | "complete" | "running";

/** A call with a result is complete; one without takes its message's status. */
const callStatus = (part: ToolPart, status: MessageStatus): MessageStatus => (hasResult(part) ? "complete" : status);

export function isWaitingForDecision(part: ToolPart, status: MessageStatus): boolean {
  if (hasResult(part)) return false;
  const approval = approvalOf(part);
  if (!approval) return callStatus(part, status) === "requires-action";
  return (
    approval.approved === undefined &&
    (approval.resolution === undefined || approval.resolution === null) &&
    approval.isAutomatic !== true
  );
}

export function toolCallFact(part: ToolPart, status: MessageStatus): ToolCallFact {
  if (approvalOf(part)?.approved === false) return "rejected";
  if (part.state === "output-error" || callStatus(part, status) === "incomplete") return "failed";
  if (isWaitingForDecision(part, status)) return "waiting";
  if (hasResult(part) || callStatus(part, status) === "complete") return "complete";
  return "running";
}

/**
 * The first tool call of the thread that waits for the user's decision. `lastStatus` is the last
 * message's status: a call without approval waits only once its run has stopped.
 */
export function waitingToolCall(
  messages: readonly UIMessage[],
  lastStatus: MessageStatus = "complete",
): { message: UIMessage; part: ToolPart } | null {
  for (const [index, message] of messages.entries()) {
    const status = index === messages.length - 1 ? lastStatus : "complete";
    for (const part of message.parts) {
      if (isToolPart(part) && toolCallFact(part, status) === "waiting") return { message, part };
    }
  }
  return null;
}

export function threadHasWaitingToolCall(messages: readonly UIMessage[], lastStatus?: MessageStatus): boolean {
  return waitingToolCall(messages, lastStatus) !== null;
}
