import { checkChunk, type StreamChunk } from "./chunkSchema";
import { SseFrameReader } from "./sseFrames";
import { noteChunk, type TurnProgress } from "./turnProgress";

export class InterruptedTurnError extends Error {
  constructor() {
    super("the response stream ended before the turn finished");
    this.name = "InterruptedTurnError";
  }
}

/**
 * The send path's answer: one chunk per data line, "[DONE]" last. Any chunk that fails validation
 * fails the turn, and so does an end without "[DONE]" or a broken read (the turn was cut off, not
 * finished: `InterruptedTurnError`). `progress` learns the turn, its message and the last event id.
 */
export function readDirectStream(body: ReadableStream<Uint8Array>, progress: TurnProgress): ReadableStream<StreamChunk> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const frames = new SseFrameReader();
  const pending: StreamChunk[] = [];
  let done = false;

  async function fill(): Promise<void> {
    let read: ReadableStreamReadResult<Uint8Array>;
    try {
      read = await reader.read();
    } catch {
      throw new InterruptedTurnError();
    }
    const { done: ended, value } = read;
    if (ended) throw new InterruptedTurnError();
    for (const frame of frames.push(decoder.decode(value, { stream: true }))) {
      if (frame.data === undefined || frame.event === "status") continue;
      if (frame.data === "[DONE]") {
        done = true;
        return;
      }
      let value: unknown;
      try {
        value = JSON.parse(frame.data);
      } catch {
        throw new Error("stream chunk is not JSON");
      }
      const checked = checkChunk(value);
      if (!checked.ok) throw new Error(checked.error);
      noteChunk(progress, checked.chunk, frame.id);
      pending.push(checked.chunk);
    }
  }

  return new ReadableStream<StreamChunk>({
    async pull(controller) {
      try {
        while (pending.length === 0 && !done) await fill();
      } catch (error) {
        void reader.cancel().catch(() => {});
        controller.error(error);
        return;
      }
      const next = pending.shift();
      if (next) {
        controller.enqueue(next);
        return;
      }
      void reader.cancel().catch(() => {});
      controller.close();
    },
    cancel(reason) {
      return reader.cancel(reason);
    },
  });
}
