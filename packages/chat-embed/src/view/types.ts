import type { FetchLike, GatewayConnection } from "@orvia-studio/sdk";
import type { UIMessage } from "ai";
import type { ReactNode } from "react";
import type { ApprovalMode, ChatThread } from "../client";
import type { AgentDraftReport, SkillDraftReport } from "./hostReports";

/** The always-allow store shared between the chat page and its views. */
export interface AlwaysAllowStore {
  hydrate(): Promise<void>;
  isAllowed(toolName: string): boolean;
  allow(toolName: string): void;
  revoke(toolName: string): void;
}

export interface ChatSession {
  baseUrl: string;
  getToken: () => string | null;
  fetchImpl?: FetchLike;
}

export interface ChatThreadInput {
  id: string | null;
  initialMessages?: UIMessage[];
  liveTurnId?: string | null;
  hydrate?: boolean;
  create?: (options: { approvalMode?: ApprovalMode }) => Promise<ChatThread>;
  onCreated?: (thread: ChatThread) => void;
}

export interface ChatSuggestion {
  title: string;
  prompt: string;
}

export interface ChatChrome {
  placeholder?: string;
  followUpPlaceholder?: string;
  emptyState?: ReactNode;
  suggestions?: ChatSuggestion[];
  jokes?: boolean;
}

export type AgentDraftUndoOutcome = "undone" | "stale" | "failed";

export interface OrviaChatProps {
  session: ChatSession;
  thread: ChatThreadInput;
  chrome?: ChatChrome;
  /** Where the bubbles scene of the empty state reaches the gateway; enables the scene. */
  positivity?: GatewayConnection;
  /** The bubbles' "How this works" page (https only). */
  positivityHelpUrl?: string;
  className?: string;
  readOnly?: boolean;
  userName?: string;
  initialMessage?: string;
  allowStore?: AlwaysAllowStore;
  onAuthError?: () => void;
  beforeSend?: () => Promise<void>;
  subjectTools?: readonly string[];
  onSubjectChanged?: () => void;
  onSkillDraft?: (draft: SkillDraftReport) => void;
  onAgentDraftUndo?: (change: { before: unknown; after: unknown }) => Promise<AgentDraftUndoOutcome>;
  onRevealAgentField?: (field: string) => void;
  formatAgentField?: (field: string, value: unknown) => string | null;
  onAgentDraftChanged?: (change: AgentDraftReport) => void;
  onRunningChange?: (running: boolean) => void;
}
