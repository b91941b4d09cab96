import type { UIMessage } from "ai";
import { useContext, useMemo } from "react";
import { createPortal } from "react-dom";
import { ApprovalCard } from "./ApprovalCard";
import { approvalReason } from "./approvalReason";
import { ApprovalSlotContext } from "./approvalSlot";
import { ShieldIcon } from "./icons";
import type { ToolPart } from "./toolParts";
import { useApprovalDecision } from "./useApprovalDecision";

export interface ApprovalRequestProps {
  message: UIMessage;
  part: ToolPart;
  toolName: string;
}

/** A call waiting for the user: a row in the timeline and the card that decides it (in the dock when there is one). */
export function ApprovalRequest({ message, part, toolName }: ApprovalRequestProps) {
  const slot = useContext(ApprovalSlotContext);
  const reason = useMemo(() => approvalReason(message, part), [message, part]);
  const decision = useApprovalDecision(part, toolName, reason);
  const card = <ApprovalCard part={part} toolName={toolName} approvalReason={reason} decision={decision} />;
  return (
    <>
      <div className="ochat-step ochat-tool ochat-tool-waiting">
        <div className="ochat-step-row">
          <ShieldIcon className="ochat-brand" />
          <span className="ochat-tool-name">{toolName}</span>
          <span className="ochat-step-meta">Waiting for your decision below</span>
          <span className="ochat-pulse" aria-hidden="true" />
        </div>
      </div>
      {slot ? createPortal(card, slot) : card}
    </>
  );
}
