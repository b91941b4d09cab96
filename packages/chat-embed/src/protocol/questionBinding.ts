import { getToolName, isToolUIPart, type UIMessage } from "ai";
import type { QuestionBinding } from "../client/chatClient";
import type { ThreadDetail } from "../client/records";
import { QUESTION_TOOL } from "./continuation";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

type ToolPart = Extract<UIMessage["parts"][number], { toolCallId: string }>;

/** JSON with object keys sorted at every level, so equal arguments compare equal whatever their key order. */
export function canonicalJson(value: unknown): string {
  return JSON.stringify(value, (_key, inner: unknown) =>
    inner !== null && typeof inner === "object" && !Array.isArray(inner)
      ? Object.fromEntries(Object.entries(inner).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : inner,
  );
}

function toolPartsWithCall(message: UIMessage, toolCallId: string): ToolPart[] {
  return message.parts.filter((part): part is ToolPart => isToolUIPart(part) && part.toolCallId === toolCallId);
}

/**
 * What an answer must carry to be accepted for this question: empty when the gateway does not list
 * pending interactions, null when the question is no longer the one waiting.
 */
export function questionBinding(
  detail: ThreadDetail,
  threadId: string,
  messageId: string,
  toolCallId: string,
  args: unknown,
): QuestionBinding | null {
  if (detail.pendingInteractions === undefined) return {};
  const last = detail.messages[detail.messages.length - 1];
  if (last?.id !== messageId || toolPartsWithCall(last, toolCallId).length !== 1) return null;
  const wanted = canonicalJson(args);
  const matches = detail.pendingInteractions.filter(
    (interaction) =>
      interaction.kind === "question" &&
      interaction.status === "pending" &&
      interaction.threadId === threadId &&
      interaction.messageId === messageId &&
      interaction.callId === toolCallId &&
      canonicalJson(interaction.input) === wanted &&
      typeof interaction.interactionId === "string" &&
      UUID.test(interaction.interactionId),
  );
  return matches.length === 1 ? { interactionId: matches[0]!.interactionId, messageId } : null;
}

export interface StoredAnswer {
  answer: unknown;
  messageId: string;
  isLastMessage: boolean;
}

/** The answer the thread holds for this question, when its message has exactly that one answered call. */
export function storedAnswer(
  detail: ThreadDetail,
  messageId: string | undefined,
  toolCallId: string,
  args: unknown,
): StoredAnswer | null {
  const last = detail.messages[detail.messages.length - 1];
  const message = messageId === undefined ? last : detail.messages.find((candidate) => candidate.id === messageId);
  if (message?.role !== "assistant") return null;
  const calls = toolPartsWithCall(message, toolCallId).filter((part) => getToolName(part) === QUESTION_TOOL);
  const call = calls.length === 1 ? calls[0]! : undefined;
  if (!call || call.state !== "output-available" || canonicalJson(call.input) !== canonicalJson(args)) return null;
  const output = call.output as { status?: unknown; answer?: unknown } | null | undefined;
  if (output?.status !== "answered") return null;
  return { answer: output.answer, messageId: message.id, isLastMessage: message === last };
}
