import type { UIMessage } from "ai";
import type { MessagePart, ToolPart } from "./toolParts";

/** Small builders for the transcript's tests. */
export const text = (value: string): MessagePart => ({ type: "text", text: value, state: "done" });

export const reasoning = (value = "thinking", state: "streaming" | "done" = "done"): MessagePart => ({
  type: "reasoning",
  text: value,
  state,
});

export const model = (steps: unknown[]): MessagePart => ({ type: "data-model", data: { steps } }) as MessagePart;

export const source = (url: string, title?: string): MessagePart => ({
  type: "source-url",
  sourceId: url,
  url,
  ...(title !== undefined ? { title } : {}),
});

export function tool(name: string, id: string, fields: Record<string, unknown> = {}): ToolPart {
  return { type: `tool-${name}`, toolCallId: id, state: "input-available", input: {}, ...fields } as ToolPart;
}

export const waitingTool = (name: string, id: string, input: unknown = {}, approval: Record<string, unknown> = {}) =>
  tool(name, id, { state: "approval-requested", input, approval: { id: `ap-${id}`, ...approval } });

export const doneTool = (name: string, id: string, output: unknown = "ok", approval?: Record<string, unknown>) =>
  tool(name, id, { state: "output-available", output, ...(approval ? { approval } : {}) });

export const assistant = (parts: MessagePart[], id = "m1"): UIMessage => ({ id, role: "assistant", parts });
