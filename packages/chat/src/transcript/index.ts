export { actionFromToolName, actionSummary, parseArgumentValues, pathList, type ActionSummary } from "./actionSummary";
export { argumentPreview, type ArgumentPreview } from "./argumentPreview";
export { approvalNoticeText, approvalReason } from "./approvalReason";
export { ChatMarkdown, type ChatMarkdownProps } from "./ChatMarkdown";
export { connectorIconUrl } from "./connectorIcon";
export { messageCopyText } from "./copyText";
export { countedNoun } from "./countedNoun";
export { linkKind, urlForLog, type LinkKind } from "./externalLink";
export { isAllowedMediaUrl, mediaUrlTransform, originOf } from "./mediaUrl";
export { messageStatus, type MessageStatus, type MessageStatusInput } from "./messageStatus";
export { modelRoute, type ModelRoute } from "./modelRoute";
export { groupParts, lastContentIndex, type IndexedPart, type PartGroup } from "./partGroups";
export { runSummary, runSummaryTexts, type RunSummary, type RunSummaryTexts } from "./runSummary";
export {
  isWaitingForDecision,
  threadHasWaitingToolCall,
  toolCallFact,
  waitingToolCall,
  type ToolCallFact,
} from "./toolCallFacts";
export { WIDGET_TOOLS, type ToolApproval, type ToolPart } from "./toolParts";
export { argumentsJson, failureText, indentedJson, resultSummary } from "./toolResult";
export { activityKey, elapsedText, showsWorkingIndicator, workingText } from "./workingIndicator";
