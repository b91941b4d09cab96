import type { CompletionResponse } from "@orvia-studio/sdk";

// Model answers are read as defensively as gateway data: a reply of the wrong shape is a failure the
// app shows, never a crash.

export function answerText(response: CompletionResponse): string {
  const text = typeof response.content === "string" ? response.content.trim() : "";
  if (text === "") throw new Error("The model gave no answer.");
  return text;
}

export function answerMember(response: CompletionResponse, name: string): unknown {
  const content: unknown = response.content;
  if (typeof content !== "object" || content === null || !(name in content)) {
    throw new Error("The model's answer had no " + name + ".");
  }
  return (content as Record<string, unknown>)[name];
}
