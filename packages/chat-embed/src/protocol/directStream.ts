import { checkChunk, type StreamChunk } from "./chunkSchema";
import { OversizedFrameError, readFrames, type SseFrame } from "./sseFrames";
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
export function readDirectStream(body: ReadableStream<Uint8Array<ArrayBuffer>>, progress: TurnProgress): ReadableStream<StreamChunk> {
  const frames = readFrames(body).getReader();
  const stop = () => void frames.cancel().catch(() => {});

  return new ReadableStream<StreamChunk>(
    {
      async pull(controller) {
        for (;;) {
          let read: ReadableStreamReadResult<SseFrame>;
          try {
            read = await frames.read();
          } catch (error) {
            controller.error(error instanceof OversizedFrameError ? error : new InterruptedTurnError());
            return;
          }
          if (read.done) {
            controller.error(new InterruptedTurnError());
            return;
          }
          const frame = read.value;
          if (frame.data === undefined || frame.event === "status") continue;
          if (frame.data === "[DONE]") {
            stop();
            controller.close();
            return;
          }
          let value: unknown;
          try {
            value = JSON.parse(frame.data);
          } catch {
            stop();
            controller.error(new Error("stream chunk is not JSON"));
            return;
          }
          const checked = checkChunk(value);
          if (!checked.ok) {
            stop();
            controller.error(new Error(checked.error));
            return;
          }
          noteChunk(progress, checked.chunk, frame.id);
          controller.enqueue(checked.chunk);
          return;
        }
      },
      cancel(reason) {
        return frames.cancel(reason);
      },
    },
    { highWaterMark: 0 },
  );
}
