import type { AssistantRuntime } from "@assistant-ui/react";

/**
 * Records a decision the gateway has accepted on the runtime's tool-call part, which hands it to the AI SDK
 * chat (and so to the continuation rules). Only the latest answers can hold a waiting call, so the search
 * runs from the end. Returns false when no call waits under that approval id.
 */
export function respondToApproval(
  runtime: AssistantRuntime,
  approvalId: string,
  approved: boolean,
  reason?: string,
): boolean {
  const messages = runtime.thread.getState().messages;
  for (let index = messages.length - 1; index >= 0; index -= 1) {
    const message = messages[index]!;
    for (const part of message.content) {
      if (part.type !== "tool-call" || part.approval?.id !== approvalId) continue;
      if (part.approval.approved !== undefined || part.approval.resolution !== undefined) return false;
      runtime.thread
        .getMessageById(message.id)
        .getMessagePartByToolCallId(part.toolCallId)
        .respondToToolApproval({ approved, ...(reason ? { reason } : {}) });
      return true;
    }
  }
  return false;
}
