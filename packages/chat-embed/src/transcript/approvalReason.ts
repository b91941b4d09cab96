import type { UIMessage } from "ai";
import { approvalOf, type ToolPart } from "./toolParts";

/** The gateway's reason for asking even though the tool may be always allowed; null when it gave none. */
export function approvalReason(message: UIMessage, call: ToolPart): string | null {
  const approvalId = approvalOf(call)?.id;
  for (const part of message.parts) {
    if (part.type !== "data-approval-reason") continue;
    const data: unknown = (part as { data?: unknown }).data;
    if (typeof data !== "object" || data === null) continue;
    const { approvalId: forApproval, toolCallId: forCall, reason } = data as Record<string, unknown>;
    const matches = (approvalId !== undefined && forApproval === approvalId) || forCall === call.toolCallId;
    if (matches && typeof reason === "string" && reason !== "") return reason;
  }
  return null;
}

export function approvalNoticeText(reason: string): string {
  return reason === "run_code_taint"
    ? "This chat ran code over earlier results, so Orvia asks before this tool runs, even though you always allow it."
    : "Orvia needs your approval for this call, even if you always allow the tool.";
}
