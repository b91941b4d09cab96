import { isToolUIPart, type UIMessage } from "ai";
import type { ChunkOf } from "../chunkSchema";
import { lastIndexWhere } from "../lastIndexWhere";

/**
 * Chunks the AI SDK 6 assembler does not know travel through it as this data part; the chat
 * state applies and removes it before the message is published, so it is never seen.
 */
export const MESSAGE_OP_PART = "data-message-op";

export type MessageOpChunk =
  | ChunkOf<"reset-step">
  | ChunkOf<"custom">
  | ChunkOf<"tool-approval-request">
  | ChunkOf<"tool-approval-response">;

/** A followed stream never carries one that names an unknown part: those are dropped before assembly. */
export interface MessageOp {
  chunk: MessageOpChunk;
}

type Part = UIMessage["parts"][number];
type ToolPart = Extract<Part, { toolCallId: string }>;
type Approval = Record<string, unknown> & { id: string };

function currentStepStart(parts: readonly Part[]): number {
  return lastIndexWhere(parts, (part) => part.type === "step-start");
}

/** The current step first, then the whole message, newest first, as the SDK looks tool calls up. */
function findToolPart(message: UIMessage, matches: (part: ToolPart) => boolean): ToolPart | undefined {
  const parts = message.parts;
  const stepStart = currentStepStart(parts);
  const isMatch = (part: Part): part is ToolPart => isToolUIPart(part) && matches(part);
  const inStep = parts.slice(stepStart + 1).find(isMatch);
  return inStep ?? (parts[lastIndexWhere(parts, isMatch)] as ToolPart | undefined);
}

function unknownReference(op: MessageOp, what: string): never {
  throw new Error(`"${op.chunk.type}" names an unknown ${what}`);
}

function applyOp(message: UIMessage, op: MessageOp): void {
  const { chunk } = op;
  switch (chunk.type) {
    case "reset-step":
      message.parts.splice(currentStepStart(message.parts) + 1);
      return;
    case "custom":
      message.parts.push({ ...chunk } as unknown as Part);
      return;
    case "tool-approval-request": {
      const part = findToolPart(message, (candidate) => candidate.toolCallId === chunk.toolCallId);
      if (!part) return unknownReference(op, `tool call "${chunk.toolCallId}"`);
      const approval: Approval = { id: chunk.approvalId };
      if (chunk.reason !== undefined) approval["reason"] = chunk.reason;
      if (chunk.isAutomatic === true) approval["isAutomatic"] = true;
      if (chunk.approvalDescriptor !== undefined) approval["descriptor"] = chunk.approvalDescriptor;
      if (Object.hasOwn(chunk, "inputSchemaInput")) approval["inputSchemaInput"] = chunk.inputSchemaInput;
      if (chunk.signature !== undefined) approval["signature"] = chunk.signature;
      Object.assign(part, { state: "approval-requested", approval });
      return;
    }
    case "tool-approval-response": {
      const part = findToolPart(message, (candidate) => candidate.approval?.id === chunk.approvalId);
      if (!part) return unknownReference(op, `approval "${chunk.approvalId}"`);
      // The reason on a decided approval is the user's; the request's reason does not carry over.
      const { reason: _requestReason, ...rest } = part.approval as Approval;
      const approval: Approval = { ...rest, approved: chunk.approved };
      if (chunk.reason !== undefined) approval["reason"] = chunk.reason;
      Object.assign(part, { state: "approval-responded", approval });
      return;
    }
  }
}

function isOpPart(part: Part): part is Part & { data: MessageOp } {
  return part.type === MESSAGE_OP_PART;
}

/** Applies and removes the op parts the SDK appended, in order; nested objects are replaced, never mutated. */
export function applyMessageOps(message: UIMessage): void {
  for (let index = message.parts.findIndex(isOpPart); index !== -1; index = message.parts.findIndex(isOpPart)) {
    const [part] = message.parts.splice(index, 1);
    applyOp(message, (part as Part & { data: MessageOp }).data);
  }
}
