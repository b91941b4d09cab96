import { createContext } from "react";
import type { AnswerResult, QuestionBinding, SkillDraft } from "../client";
import type { DocumentViewLink, SavedSkill } from "../client/records";
import type { AgentDraftUndoOutcome } from "./types";
import { useViewContext } from "./useViewContext";

/**
 * What the conversation's interactive cards act through: made once per mounted view and handed down
 * through `WidgetActionsContext`; stable for its life. The getters are read at render time.
 */
export interface WidgetActions {
  /** The open thread; null until the first message creates it. */
  threadId(): string | null;
  /** A turn of the thread is being sent or streamed. */
  running(): boolean;
  /** The text of the first user message after this one, or null when there is none yet. */
  nextUserText(messageId: string): string | null;
  loadQuestionBinding(messageId: string, toolCallId: string, args: unknown): Promise<QuestionBinding | null>;
  /** Null when this view cannot answer questions. */
  answerQuestion: ((toolCallId: string, answer: unknown, binding: QuestionBinding) => Promise<AnswerResult>) | null;
  readStoredAnswer(messageId: string, toolCallId: string, args: unknown): Promise<{ answer: unknown; fresh: boolean } | null>;
  /** Records the answer as the call's output, which lets the run continue. */
  recordAnswer(toolName: string, toolCallId: string, output: unknown): void;
  /** Sends a new user message, leaving whatever the composer holds; null in a read-only view. */
  sendText: ((text: string) => void) | null;
  focusComposer(): void;
  /** A fresh download link of a document the gateway keeps. */
  mintDocumentLink(documentId: string): Promise<string>;
  /** A fresh link to show a document in the page (inline for a PDF). */
  mintDocumentViewLink(documentId: string): Promise<DocumentViewLink>;
  agentHost(): AgentHost;
  /** The host takes new skill drafts into its own form (the card then only points there). */
  handsOffSkillDrafts(): boolean;
  saveSkillDraft(draft: SkillDraft): Promise<SavedSkill>;
}

/** What the host editing an agent offers the agent cards; a missing hook leaves out its action. */
export interface AgentHost {
  undo: ((change: { before: unknown; after: unknown }) => Promise<AgentDraftUndoOutcome>) | null;
  reveal: ((field: string) => void) | null;
  format: ((field: string, value: unknown) => string | null) | undefined;
  /** Undo outcomes that stay for the life of the view, by tool call id. */
  outcomes: Map<string, "undone" | "stale">;
}

export const WidgetActionsContext = createContext<WidgetActions | null>(null);

export const useWidgetActions = (): WidgetActions => useViewContext(WidgetActionsContext);
