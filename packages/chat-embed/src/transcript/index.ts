export { actionFromToolName, actionSummary, parseArgumentValues, pathList, type ActionSummary } from "./actionSummary";
export { ApprovalCard, type ApprovalCardProps } from "./ApprovalCard";
export { approvalNoticeText, approvalReason } from "./approvalReason";
export { ApprovalRequest, type ApprovalRequestProps } from "./ApprovalRequest";
export { ApprovalSlotContext } from "./approvalSlot";
export { argumentPreview, type ArgumentPreview } from "./argumentPreview";
export { AssistantMessage, useMediaOrigins, type AssistantMessageProps } from "./AssistantMessage";
export { ChatMarkdown, type ChatMarkdownProps } from "./ChatMarkdown";
export { connectorIconUrl } from "./connectorIcon";
export { messageCopyText } from "./copyText";
export { countedNoun } from "./countedNoun";
export { loadMarkdownRenderer } from "./markdownRenderer";
export { linkKind, urlForLog, type LinkKind } from "./externalLink";
export { HistoryRecoveryCard } from "./HistoryRecoveryCard";
export { isAllowedMediaUrl, originOf } from "./mediaUrl";
export { messageStatus, type MessageStatus, type MessageStatusInput } from "./messageStatus";
export { modelRoute, type ModelRoute } from "./modelRoute";
export { groupParts, lastContentIndex, type IndexedPart, type PartGroup } from "./partGroups";
export { PendingAssistantMessage } from "./PendingAssistantMessage";
export { ReasoningCard } from "./ReasoningCard";
export { RunErrorCard } from "./RunErrorCard";
export { RunGroup, type RunGroupProps } from "./RunGroup";
export { runSummary, runSummaryTexts, type RunSummary, type RunSummaryTexts } from "./runSummary";
export { SourcesStrip } from "./SourcesStrip";
export { ToolCallCard, type ToolCallCardProps } from "./ToolCallCard";
export {
  isWaitingForDecision,
  threadHasWaitingToolCall,
  toolCallFact,
  waitingToolCall,
  type ToolCallFact,
} from "./toolCallFacts";
export { WIDGET_TOOLS, type ToolApproval, type ToolPart } from "./toolParts";
export { argumentsJson, failureText, indentedJson, resultSummary } from "./toolResult";
export { useApprovalDecision, type ApprovalDecision } from "./useApprovalDecision";
export { UserMessage } from "./UserMessage";
export { WaterBackground } from "./WaterBackground";
export { activityKey, elapsedText, showsWorkingIndicator, workingText } from "./workingIndicator";
export { WorkingIndicator } from "./WorkingIndicator";
