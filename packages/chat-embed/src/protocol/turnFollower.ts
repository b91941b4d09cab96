import { pathSegment, sendGatewayRequest, type GatewayConnection } from "@orvia-studio/sdk";
import { checkChunk, TURN_STATUS_CHUNK, type StreamChunk } from "./chunkSchema";
import { OversizedFrameError, readFrames, type SseFrame } from "./sseFrames";
import { noteChunk, type TurnProgress } from "./turnProgress";

/** Waits before the successive reconnects; one budget for the whole followed stream. */
export const FOLLOW_RECONNECT_DELAYS_MS: readonly number[] = [500, 1000, 2000, 4000];

export class FollowedStreamLostError extends Error {
  constructor() {
    super("the followed turn stream was lost");
    this.name = "FollowedStreamLostError";
  }
}

export interface TurnFollowOptions {
  connection: GatewayConnection;
  threadId: string;
  turnId: string;
  signal?: AbortSignal;
  /**
   * Where this view stands in the turn: the follow starts after its last event id (from the turn's
   * first event without one) and records each event id it reads.
   */
  progress?: TurnProgress;
}

function isUnsafeSegment(id: string): boolean {
  return id === "" || id === "." || id === "..";
}

/** Resolves after `ms`, or at once when `signal` aborts. */
export function waitUnlessAborted(ms: number, signal: AbortSignal | undefined): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal?.addEventListener("abort", done, { once: true });
    function done() {
      clearTimeout(timer);
      signal?.removeEventListener("abort", done);
      resolve();
    }
  });
}

/** The valid chunk a frame carries, or null for frames whose payload is dropped. */
function payloadOf(frame: SseFrame): StreamChunk | null {
  let payload: unknown;
  try {
    payload = (JSON.parse(frame.data!) as { payload?: unknown } | null)?.payload;
  } catch {
    return null;
  }
  const checked = checkChunk(payload);
  return checked.ok ? checked.chunk : null;
}

/**
 * Attaches to a running turn's event stream. Resolves to null when the ids are unusable or the
 * first connection fails; otherwise to a stream of validated chunks that reconnects after breaks,
 * resuming after the last event id, within one budget of four waits.
 */
export async function followTurn(options: TurnFollowOptions): Promise<ReadableStream<StreamChunk> | null> {
  const { threadId, turnId } = options;
  if (isUnsafeSegment(threadId) || isUnsafeSegment(turnId)) return null;
  const controller = new AbortController();
  const outerSignal = options.signal;
  const abort = () => controller.abort();
  if (outerSignal?.aborted) return null;
  outerSignal?.addEventListener("abort", abort, { once: true });
  const signal = controller.signal;
  const basePath = "/chat/threads/" + pathSegment(threadId) + "/turns/" + pathSegment(turnId) + "/events";

  let lastEventId = options.progress?.lastEventId;

  async function connect(): Promise<ReadableStreamDefaultReader<SseFrame> | null> {
    const path = lastEventId === undefined ? basePath : basePath + "?after=" + lastEventId;
    try {
      const response = await sendGatewayRequest(options.connection, {
        method: "GET",
        path,
        headers: { Accept: "text/event-stream" },
        redirect: "error",
        signal,
      });
      if (!response.ok || !response.body) {
        await response.body?.cancel().catch(() => {});
        return null;
      }
      return readFrames(response.body).getReader();
    } catch {
      return null;
    }
  }

  let frames = await connect();
  if (!frames) {
    outerSignal?.removeEventListener("abort", abort);
    return null;
  }

  const delays = [...FOLLOW_RECONNECT_DELAYS_MS];
  const finish = () => outerSignal?.removeEventListener("abort", abort);

  /** The connection's next frame; null once it ended or broke. An oversized frame fails the stream. */
  async function nextFrame(current: ReadableStreamDefaultReader<SseFrame>): Promise<SseFrame | null> {
    try {
      const { done, value } = await current.read();
      return done ? null : value;
    } catch (error) {
      if (error instanceof OversizedFrameError) throw error;
      return null;
    }
  }

  /** Records the frame's event id and gives the chunk it passes on, if any. */
  function take(frame: SseFrame): StreamChunk | null {
    if (frame.event === "status" || frame.data === undefined) return null;
    const chunk = payloadOf(frame);
    if (frame.id !== undefined) lastEventId = frame.id;
    if (options.progress) {
      if (chunk) noteChunk(options.progress, chunk, frame.id);
      else if (frame.id !== undefined) options.progress.lastEventId = frame.id;
    }
    return chunk && chunk.type !== TURN_STATUS_CHUNK ? chunk : null;
  }

  async function reconnect(): Promise<ReadableStreamDefaultReader<SseFrame>> {
    for (;;) {
      const delay = delays.shift();
      if (delay === undefined) throw new FollowedStreamLostError();
      await waitUnlessAborted(delay, signal);
      if (signal.aborted) throw signal.reason;
      const next = await connect();
      if (next) return next;
    }
  }

  return new ReadableStream<StreamChunk>({
    async pull(stream) {
      try {
        while (!signal.aborted) {
          const frame = await nextFrame(frames!);
          if (frame === null) {
            if (signal.aborted) break;
            frames = await reconnect();
            continue;
          }
          if (frame.data === "[DONE]") break;
          const chunk = take(frame);
          if (chunk) {
            stream.enqueue(chunk);
            return;
          }
        }
      } catch (error) {
        finish();
        if (signal.aborted) {
          stream.close();
          return;
        }
        controller.abort();
        stream.error(error);
        return;
      }
      if (!signal.aborted) void frames?.cancel().catch(() => {});
      finish();
      stream.close();
    },
    cancel() {
      finish();
      controller.abort();
    },
  });
}
