export {
  createChatClient,
  type AnswerResult,
  type ApprovalDecision,
  type ApprovalDecisionOptions,
  type ChatClient,
  type ChatClientOptions,
  type QuestionBinding,
  type SkillDraft,
} from "./chatClient";
export { APPROVAL_RETRY_DELAYS_MS, type ApprovalRetryHooks } from "./approvalPost";
export { ApprovalNotReadyError, ApprovalRetryStoppedError, DocumentGoneError } from "./errors";
export {
  effectiveDefaultModel,
  mayEditAgentMemory,
  MODEL_ICONS,
  type AgentAccess,
  type AgentRole,
  type ApprovalMode,
  type ChatMessage,
  type ChatModel,
  type ChatThread,
  type DocumentViewLink,
  type ModelIcon,
  type PendingInteraction,
  type SavedSkill,
  type SkillSummary,
  type ThreadDetail,
} from "./records";
