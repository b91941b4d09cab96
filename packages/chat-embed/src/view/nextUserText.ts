import type { UIMessage } from "ai";

/** The text of the first user message after the given one; null when there is none (or no such message). */
export function nextUserText(messages: readonly UIMessage[], messageId: string): string | null {
  const index = messages.findIndex((message) => message.id === messageId);
  if (index < 0) return null;
  const next = messages.slice(index + 1).find((message) => message.role === "user");
  if (!next) return null;
  return next.parts.flatMap((part) => (part.type === "text" ? [part.text] : [])).join("");
}
