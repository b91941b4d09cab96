import type { ChatStatus, UIMessage } from "ai";
import { approvalOf, hasResult, isToolPart, type MessagePart } from "./toolParts";

export type MessageStatus = "running" | "requires-action" | "complete" | "incomplete";

export interface MessageStatusInput {
  isLast: boolean;
  chatStatus: ChatStatus;
  /** The last request failed (the run error card is due). */
  failed: boolean;
}

/** Only the last message can still be running or be cut short; earlier ones are settled. */
export function messageStatus(message: UIMessage, { isLast, chatStatus, failed }: MessageStatusInput): MessageStatus {
  if (!isLast || message.role !== "assistant") return "complete";
  if (failed || chatStatus === "error") return "incomplete";
  if (chatStatus === "submitted" || chatStatus === "streaming") return "running";
  // The run stopped while a call still lacks its result and nobody decided it: it waits on the user.
  return message.parts.some(awaitsUser) ? "requires-action" : "complete";
}

function awaitsUser(part: MessagePart): boolean {
  if (!isToolPart(part) || hasResult(part)) return false;
  const approval = approvalOf(part);
  return approval?.approved === undefined && (approval?.resolution === undefined || approval.resolution === null);
}
