import { getToolName, isToolUIPart, lastAssistantMessageIsCompleteWithApprovalResponses, type UIMessage } from "ai";
import { lastIndexWhere } from "./lastIndexWhere";

/** The tool through which the assistant asks the user a question and waits for the answer. */
export const QUESTION_TOOL = "ask_human";

type Part = UIMessage["parts"][number];

const SETTLED_STATES = new Set(["output-available", "output-error", "output-denied", "approval-responded"]);

function isAnsweredQuestion(part: Part): boolean {
  if (!isToolUIPart(part) || getToolName(part) !== QUESTION_TOOL || part.state !== "output-available") return false;
  const output = part.output as { status?: unknown } | null | undefined;
  return output?.status === "answered";
}

function lastAssistant(messages: readonly UIMessage[]): UIMessage | undefined {
  const last = messages[messages.length - 1];
  return last?.role === "assistant" ? last : undefined;
}

function currentStep(message: UIMessage): Part[] {
  return message.parts.slice(lastIndexWhere(message.parts, (part) => part.type === "step-start") + 1);
}

/** An answered question in the current step of the last assistant message, with every call there settled. */
export function questionRuleHolds(messages: readonly UIMessage[]): boolean {
  const message = lastAssistant(messages);
  if (!message) return false;
  const step = currentStep(message);
  if (!step.some(isAnsweredQuestion)) return false;
  if (!step.filter(isToolUIPart).every((part) => SETTLED_STATES.has(part.state))) return false;
  if (message.parts.some((part) => part.type === "step-start")) return true;
  // Without step marks, prose after the answered question means the run already went on.
  const lastAnswered = lastIndexWhere(message.parts, isAnsweredQuestion);
  return !message.parts.slice(lastAnswered + 1).some((part) => part.type === "text" || part.type === "reasoning");
}

const isDecidedCall = (part: Part): boolean => isToolUIPart(part) && part.state === "approval-responded";

/**
 * "<message id>:<tool call id>" of each answered question and each decided call still without its
 * result in the current step: what a continuation is sent for.
 */
export function continuationKeys(messages: readonly UIMessage[]): string[] {
  const message = lastAssistant(messages);
  if (!message) return [];
  return currentStep(message)
    .filter((part) => isAnsweredQuestion(part) || isDecidedCall(part))
    .map((part) => message.id + ":" + (part as Part & { toolCallId: string }).toolCallId);
}

/**
 * Answers and decisions that already started a continuation. A claim succeeds only with a new key, so
 * one answer or decision starts one continuation however often the predicate runs, and a thread opened
 * with a decided call continues once. Keys of a failed request are released so that a retry may claim
 * them again.
 */
export class ContinuationClaims {
  private readonly settled = new Set<string>();
  private readonly pending = new Set<string>();

  claim(keys: readonly string[]): boolean {
    const fresh = keys.filter((key) => !this.settled.has(key) && !this.pending.has(key));
    for (const key of fresh) this.pending.add(key);
    return fresh.length > 0;
  }

  has(key: string): boolean {
    return this.settled.has(key) || this.pending.has(key);
  }

  settle(): void {
    for (const key of this.pending) this.settled.add(key);
    this.pending.clear();
  }

  release(): void {
    this.pending.clear();
  }
}

/** Whether the chat should send a continuation on its own now (claiming what it is sent for). */
export function shouldContinue(messages: readonly UIMessage[], claims: ContinuationClaims): boolean {
  const due =
    lastAssistantMessageIsCompleteWithApprovalResponses({ messages: [...messages] }) || questionRuleHolds(messages);
  return due && claims.claim(continuationKeys(messages));
}
