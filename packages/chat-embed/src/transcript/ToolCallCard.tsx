import type { UIMessage } from "ai";
import { ApprovalRequest } from "./ApprovalRequest";
import type { MessageStatus } from "./messageStatus";
import { toolCallFact } from "./toolCallFacts";
import { useToolCallDuration } from "./toolCallTimings";
import { CompleteToolRow, NotRunToolRow, RunningToolRow, UnsuccessfulToolRow } from "./ToolRows";
import { toolName, type ToolPart } from "./toolParts";

export interface ToolCallCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

/** The generic card of a tool call: its row follows what the call is doing now. */
export function ToolCallCard({ message, part, status }: ToolCallCardProps) {
  const fact = toolCallFact(part, status);
  const durationMs = useToolCallDuration(part.toolCallId, fact);
  const name = toolName(part);
  switch (fact) {
    case "waiting":
      return <ApprovalRequest message={message} part={part} toolName={name} />;
    case "running":
      return <RunningToolRow name={name} part={part} />;
    case "not-run":
      return <NotRunToolRow name={name} part={part} />;
    case "complete":
      return <CompleteToolRow name={name} part={part} durationMs={durationMs} />;
    case "rejected":
    case "failed":
      return <UnsuccessfulToolRow name={name} part={part} rejected={fact === "rejected"} />;
  }
}
