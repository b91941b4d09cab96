import type { ToolPart } from "../transcript/toolParts";
import { readToolResult } from "./toolResult";

export const MEMORY_TEXT_LIMIT = 500;

export type MemoryProposal =
  | { state: "pending"; text: string }
  | { state: "ready"; text: string; sourceThreadId: string | undefined };

/**
 * What a memory tool call proposes: the argument text while the call has no result, the result's
 * proposal once it has one; null when the gateway gave no proposal text (it turned it down).
 */
export function memoryProposal(part: ToolPart): MemoryProposal | null {
  if (part.state !== "output-available") {
    const text = (part.input as { text?: unknown } | undefined)?.text;
    return { state: "pending", text: typeof text === "string" ? text.trim().slice(0, MEMORY_TEXT_LIMIT) : "" };
  }
  const result = readToolResult(part.output) as { proposal?: { text?: unknown; sourceThreadId?: unknown } } | undefined;
  const text = result?.proposal?.text;
  if (typeof text !== "string" || text.trim() === "") return null;
  const source = result?.proposal?.sourceThreadId;
  return {
    state: "ready",
    text: text.trim().slice(0, MEMORY_TEXT_LIMIT),
    sourceThreadId: typeof source === "string" && source !== "" ? source : undefined,
  };
}

const PLAIN_ID = /^[A-Za-z0-9_-]{1,64}$/;

async function digestForm(text: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text)));
  return btoa(String.fromCharCode(...digest))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
}

/**
 * The key that makes saving one proposal idempotent: "proposal:<message>:<call>", the message id as
 * it is when it is plain, else (and always for the call id) its SHA-256 digest in unpadded base64url.
 * Undefined where the page has no secure digest (an insecure origin): the save then goes without one.
 */
export async function memoryIdempotencyKey(messageId: string, toolCallId: string): Promise<string | undefined> {
  if (typeof crypto === "undefined" || crypto.subtle === undefined) return undefined;
  const message = PLAIN_ID.test(messageId) ? messageId : await digestForm(messageId);
  return `proposal:${message}:${await digestForm(toolCallId)}`;
}

export type MemoryCardState = "saved" | "dismissed";
export type MemoryKind = "agent" | "personal";

const stateKey = (kind: MemoryKind, threadId: string, toolCallId: string) =>
  `${kind === "personal" ? "personal:" : ""}orvia:memory-card:${threadId}:${toolCallId}`;

/** What the user did with this card earlier in the tab's session. */
export function rememberedMemoryState(kind: MemoryKind, threadId: string, toolCallId: string): MemoryCardState | null {
  try {
    const value = sessionStorage.getItem(stateKey(kind, threadId, toolCallId));
    return value === "saved" || value === "dismissed" ? value : null;
  } catch {
    return null;
  }
}

export function rememberMemoryState(kind: MemoryKind, threadId: string, toolCallId: string, state: MemoryCardState) {
  try {
    sessionStorage.setItem(stateKey(kind, threadId, toolCallId), state);
  } catch {
    // Storage can be full or blocked; the card still shows the state until it unmounts.
  }
}
