import type { UIMessageChunk } from "ai";
import { TURN_STATUS_CHUNK, type StreamChunk } from "../chunkSchema";
import { MESSAGE_OP_PART, type MessageOp } from "./messageOps";
import type { PartReferences } from "../partReferences";

/**
 * The chunk as the AI SDK 6 assembler takes it: kinds it lacks become an op part that the chat
 * state applies, a reasoning file is an ordinary file part, and turn progress is not stored.
 */
export function toSdkChunk(chunk: StreamChunk): UIMessageChunk | null {
  switch (chunk.type) {
    case TURN_STATUS_CHUNK:
      return null;
    case "reasoning-file":
      return { type: "file", url: chunk.url, mediaType: chunk.mediaType };
    case "reset-step":
    case "custom":
    case "tool-approval-request":
    case "tool-approval-response": {
      const op: MessageOp = { chunk };
      return { type: MESSAGE_OP_PART, data: op };
    }
    default:
      return chunk as UIMessageChunk;
  }
}

/**
 * A direct stream is strict: the assembler fails the turn on a chunk naming an unknown part. A
 * followed stream passes `references`, and such chunks are dropped instead. Once `signal` aborts
 * (the Stop control), chunks that had already arrived are dropped too: the answer ends where it stood.
 */
export function toSdkStream(
  chunks: ReadableStream<StreamChunk>,
  { references, signal }: { references?: PartReferences; signal?: AbortSignal | undefined } = {},
): ReadableStream<UIMessageChunk> {
  const reader = chunks.getReader();
  // With no queue of its own, nothing is read ahead of the assembler that an abort would have to drop.
  return new ReadableStream<UIMessageChunk>(
    {
      async pull(controller) {
        for (;;) {
          const { done, value } = await reader.read();
          if (signal?.aborted) {
            void reader.cancel(signal.reason).catch(() => {});
            controller.error(signal.reason);
            return;
          }
          if (done) {
            controller.close();
            return;
          }
          if (references && !references.admit(value)) continue;
          const translated = toSdkChunk(value);
          if (translated) {
            controller.enqueue(translated);
            return;
          }
        }
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    },
    { highWaterMark: 0 },
  );
}
