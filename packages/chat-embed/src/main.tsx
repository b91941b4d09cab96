import { injectChatStyles } from "./styles";

export { ChatUiContext, useChatUi, type ChatUiSettings } from "./view/chatUiContext";
export { OrviaChat } from "./view/OrviaChat";
export {
  AgentMemoryContext,
  PersonalMemoryContext,
  type AgentMemory,
  type PersonalMemory,
} from "./view/memoryContexts";
export type { AlwaysAllowStore, OrviaChatProps } from "./view/types";
// The chat page builds its client, its always-allow store and its permissions panel from here, so the
// page and the conversations it hosts share one instance of each module.
export {
  createChatClient,
  mayEditAgentMemory,
  type AgentAccess,
  type ApprovalMode,
  type ChatClient,
  type ChatModel,
  type ChatThread,
  type SkillSummary,
  type ThreadDetail,
} from "./client";
export { ToolPermissionsPanel, createAlwaysAllowStore } from "./permissions";
export { isSignedOutError } from "./signedOut";
export { usePositivityPreference } from "./bubbles";
// A page that opens a stored thread starts loading the answers' renderer beside the thread's read.
export { loadMarkdownRenderer } from "./transcript/markdownRenderer";
// A host injects its own stylesheet the way the component injects its own.
export { injectStylesheet } from "./styles";

/** What this build of the component supports; hosts test these words before using a feature. */
export const CHAT_EMBED_FEATURES: readonly string[] = [
  "hydrate",
  "captured-run-readonly",
  "agent-widgets",
  "skill-draft",
];

injectChatStyles();
