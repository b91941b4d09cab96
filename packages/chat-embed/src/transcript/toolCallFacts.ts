import type { UIMessage } from "ai";
import type { MessageStatus } from "./messageStatus";
import { approvalOf, hasResult, isToolPart, type ToolPart } from "./toolParts";

export type ToolCallFact = "rejected" | "failed" | "waiting" | "not-run" | "complete" | "running";

/** A call with a result is complete; one without takes its message's status. */
const callStatus = (part: ToolPart, status: MessageStatus): MessageStatus => (hasResult(part) ? "complete" : status);

/** The gateway closed the approval without a decision: it expired, or its turn was stopped. */
export const isClosedApproval = (part: ToolPart): boolean => {
  const resolution = approvalOf(part)?.resolution;
  return resolution !== undefined && resolution !== null;
};

/** Only a call with an approval request can be decided; anything else has no card to answer. */
export function isWaitingForDecision(part: ToolPart): boolean {
  const approval = approvalOf(part);
  if (hasResult(part) || !approval) return false;
  return approval.approved === undefined && !isClosedApproval(part) && approval.isAutomatic !== true;
}

export function toolCallFact(part: ToolPart, status: MessageStatus): ToolCallFact {
  const approval = approvalOf(part);
  if (approval?.approved === false) return "rejected";
  if (part.state === "output-error" || callStatus(part, status) === "incomplete") return "failed";
  if (hasResult(part)) return "complete";
  if (isWaitingForDecision(part)) return "waiting";
  if (isClosedApproval(part)) return "not-run";
  // Approved but without its result: it runs when the run continues, and is never shown as done before.
  if (approval?.approved === true) return "running";
  // The run stopped and nothing will decide this call.
  if (status === "requires-action") return "not-run";
  return status === "complete" ? "complete" : "running";
}

/** The first tool call of the thread that waits for the user's decision on its approval card. */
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
