import type { UIMessage } from "ai";

/** "text" for a user turn, "continuation" for anything that resumes a paused run. */
export type RequestKind = "text" | "continuation";

/** What a refused continuation said; the orchestration decides from it whether to follow or reload. */
export interface ContinuationRefusal {
  status: number;
  code: string | null;
  error: string | null;
  turnId?: string;
}

export interface UserTurnInputs {
  model?: string | null | undefined;
  skillName?: string | null | undefined;
  attachmentIds: readonly string[];
  timeZone?: string | null | undefined;
}

const TITLE_LENGTH = 80;

export function requestKindFor(messages: readonly UIMessage[]): RequestKind {
  return messages[messages.length - 1]?.role === "user" ? "text" : "continuation";
}

export function userText(message: UIMessage | undefined): string {
  if (!message) return "";
  return message.parts.map((part) => (part.type === "text" ? part.text : "")).join("");
}

/** Shown in the history until the gateway names the thread; never sent. */
export function provisionalTitle(text: string): string | undefined {
  const collapsed = text.replace(/\s+/g, " ").trim();
  if (collapsed === "") return undefined;
  return Array.from(collapsed).slice(0, TITLE_LENGTH).join("");
}

export function browserTimeZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
}

export function userTurnBody(text: string, inputs: UserTurnInputs): Record<string, unknown> {
  const body: Record<string, unknown> = { text };
  if (inputs.model) body["model"] = inputs.model;
  if (inputs.skillName) body["skillName"] = inputs.skillName;
  if (inputs.attachmentIds.length > 0) body["attachmentIds"] = [...inputs.attachmentIds];
  if (inputs.timeZone) body["timeZone"] = inputs.timeZone;
  return body;
}

export function continuationBody(timeZone: string | null | undefined): Record<string, unknown> {
  return timeZone ? { continuation: true, timeZone } : { continuation: true };
}

export function readRefusal(status: number, body: unknown): ContinuationRefusal {
  const field = (name: string) => {
    const value = typeof body === "object" && body !== null ? (body as Record<string, unknown>)[name] : undefined;
    return typeof value === "string" ? value : null;
  };
  const refusal: ContinuationRefusal = { status, code: field("code"), error: field("error") };
  const turnId = field("turnId");
  if (turnId) refusal.turnId = turnId;
  return refusal;
}

/** The run had already continued: there was nothing left to continue. */
export function isAlreadyDone(refusal: ContinuationRefusal): boolean {
  return refusal.status === 409 && refusal.code === null && refusal.error === "no pending approval";
}

/** The gateway is still running the turn this continuation would start. */
export function isTurnBusy(refusal: ContinuationRefusal | null): refusal is ContinuationRefusal {
  return refusal?.status === 409 && (refusal.code === "turn_running" || refusal.code === "worker_claim_live");
}
