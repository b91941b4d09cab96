import { z } from "zod";

const chunk = <T extends string, S extends z.ZodRawShape>(type: T, shape: S) =>
  z.looseObject({ type: z.literal(type), ...shape });

export const FINISH_REASONS = ["stop", "length", "content-filter", "tool-calls", "error", "other"] as const;

// Built on the first chunk checked rather than when the module loads: constructing the schemas is a
// measurable part of the chat page's start, and a page that never streams never needs them.
function buildSchemas() {
  const jsonObject = z.record(z.string(), z.unknown());
  const partId = { id: z.string() };
  const delta = { id: z.string(), delta: z.string() };
  const toolCall = { toolCallId: z.string() };
  const toolIdentity = {
    toolCallId: z.string(),
    toolName: z.string(),
    dynamic: z.boolean().optional(),
    providerExecuted: z.boolean().optional(),
    title: z.string().optional(),
    toolMetadata: jsonObject.optional(),
  };

  /** One schema per chunk type the turn stream may carry; extra fields are allowed everywhere. */
  const chunks = {
    start: chunk("start", { messageId: z.string().optional(), messageMetadata: z.unknown().optional() }),
    "text-start": chunk("text-start", partId),
    "text-delta": chunk("text-delta", delta),
    "text-end": chunk("text-end", partId),
    "reasoning-start": chunk("reasoning-start", partId),
    "reasoning-delta": chunk("reasoning-delta", delta),
    "reasoning-end": chunk("reasoning-end", partId),
    "tool-input-start": chunk("tool-input-start", toolIdentity),
    "tool-input-delta": chunk("tool-input-delta", { ...toolCall, inputTextDelta: z.string() }),
    "tool-input-available": chunk("tool-input-available", { ...toolIdentity, input: z.unknown() }),
    "tool-input-error": chunk("tool-input-error", { ...toolIdentity, input: z.unknown(), errorText: z.string() }),
    "tool-approval-request": chunk("tool-approval-request", {
      ...toolCall,
      approvalId: z.string(),
      reason: z.string().optional(),
      isAutomatic: z.boolean().optional(),
      approvalDescriptor: z.unknown().optional(),
      inputSchemaInput: z.unknown().optional(),
      signature: z.string().optional(),
    }),
    "tool-approval-response": chunk("tool-approval-response", {
      approvalId: z.string(),
      approved: z.boolean(),
      reason: z.string().optional(),
    }),
    "tool-output-available": chunk("tool-output-available", {
      ...toolCall,
      output: z.unknown(),
      preliminary: z.boolean().optional(),
    }),
    "tool-output-error": chunk("tool-output-error", { ...toolCall, errorText: z.string() }),
    "tool-output-denied": chunk("tool-output-denied", toolCall),
    "source-url": chunk("source-url", { sourceId: z.string(), url: z.string(), title: z.string().optional() }),
    "source-document": chunk("source-document", {
      sourceId: z.string(),
      mediaType: z.string(),
      title: z.string(),
      filename: z.string().optional(),
    }),
    file: chunk("file", { url: z.string(), mediaType: z.string() }),
    "reasoning-file": chunk("reasoning-file", { url: z.string(), mediaType: z.string() }),
    custom: chunk("custom", { kind: z.string() }),
    "start-step": chunk("start-step", {}),
    "finish-step": chunk("finish-step", {}),
    "reset-step": chunk("reset-step", {}),
    finish: chunk("finish", {
      finishReason: z.enum(FINISH_REASONS).optional(),
      messageMetadata: z.unknown().optional(),
    }),
    abort: chunk("abort", { reason: z.string().optional() }),
    "message-metadata": chunk("message-metadata", { messageMetadata: z.unknown() }),
    error: chunk("error", { errorText: z.string() }),
  };
  const data = z.looseObject({
    type: z.templateLiteral(["data-", z.string().min(1)]),
    id: z.string().optional(),
    data: z.unknown(),
    transient: z.boolean().optional(),
  });
  return { chunks, data };
}

type Schemas = ReturnType<typeof buildSchemas>;
let schemas: Schemas | undefined;

type ChunkSchemas = Schemas["chunks"];
export type ChunkType = keyof ChunkSchemas;
export type DataChunk = z.infer<Schemas["data"]>;
export type StreamChunk = { [T in ChunkType]: z.infer<ChunkSchemas[T]> }[ChunkType] | DataChunk;
export type ChunkOf<T extends ChunkType> = z.infer<ChunkSchemas[T]>;

export const TURN_STATUS_CHUNK = "data-turn-status";

export type ChunkCheck = { ok: true; chunk: StreamChunk } | { ok: false; error: string };

function schemaFor(type: string): z.ZodType | undefined {
  schemas ??= buildSchemas();
  if (type.startsWith("data-")) return schemas.data;
  return Object.hasOwn(schemas.chunks, type) ? schemas.chunks[type as ChunkType] : undefined;
}

/** Validates one decoded chunk; an unknown type is refused like a malformed one. */
export function checkChunk(value: unknown): ChunkCheck {
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    return { ok: false, error: "stream chunk is not an object" };
  }
  const type = (value as { type?: unknown }).type;
  if (typeof type !== "string" || type === "") return { ok: false, error: "stream chunk has no type" };
  const schema = schemaFor(type);
  if (!schema) return { ok: false, error: `unknown stream chunk type "${type}"` };
  const parsed = schema.safeParse(value);
  if (!parsed.success) return { ok: false, error: `invalid "${type}" chunk: ${parsed.error.issues[0]?.message ?? ""}` };
  return { ok: true, chunk: parsed.data as StreamChunk };
}
