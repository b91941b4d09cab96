import type { UIMessage } from "ai";
import type { MessageStatus } from "../transcript/messageStatus";
import { ToolCallCard } from "../transcript/ToolCallCard";
import { toolName, type ToolPart } from "../transcript/toolParts";
import { AgentDraftCard } from "./AgentDraftCard";
import { ChoiceCard } from "./ChoiceCard";
import { DocumentCard } from "./DocumentCard";
import { MemoryCard } from "./MemoryCard";
import { QuestionCard } from "./QuestionCard";
import { ReadinessCard } from "./ReadinessCard";

export interface WidgetCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

/** The card of a tool call that has a widget of its own; the generic card for the others. */
export function WidgetCard(props: WidgetCardProps) {
  switch (toolName(props.part)) {
    case "ask_human":
      return <QuestionCard {...props} />;
    case "ask_user":
      return <ChoiceCard {...props} />;
    case "documents_create":
    case "documents_link":
      return <DocumentCard {...props} />;
    case "update_agent_draft":
      return <AgentDraftCard {...props} />;
    case "check_agent_ready":
      return <ReadinessCard {...props} />;
    case "propose_project_memory":
      return <MemoryCard {...props} kind="agent" />;
    case "propose_personal_memory":
      return <MemoryCard {...props} kind="personal" />;
    default:
      return <ToolCallCard {...props} />;
  }
}
