import { ToolCallCard } from "../transcript/ToolCallCard";
import { toolName } from "../transcript/toolParts";
import { AgentDraftCard } from "./AgentDraftCard";
import { ChoiceCard } from "./ChoiceCard";
import { DocumentCard } from "./DocumentCard";
import { MemoryCard } from "./MemoryCard";
import { QuestionCard } from "./QuestionCard";
import { ReadinessCard } from "./ReadinessCard";
import { SkillDraftCard } from "./SkillDraftCard";
import type { WidgetCardProps } from "./WidgetCard";
import "./widgetStyles";

// The preview panel comes in the same chunk: only a card opens it.
export { DocumentPreviewPanel } from "./DocumentPreviewPanel";

/** The cards of the tools that have widgets of their own; loaded when a conversation first shows one. */
export function WidgetCards(props: WidgetCardProps) {
  switch (toolName(props.part)) {
    case "ask_human":
      return <QuestionCard {...props} />;
    case "ask_user":
      return <ChoiceCard {...props} />;
    case "documents_create":
    case "documents_link":
      return <DocumentCard {...props} />;
    case "draft_skill":
      return <SkillDraftCard {...props} />;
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
