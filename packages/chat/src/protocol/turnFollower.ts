import { pathSegment, type FetchLike } from "@orvia-studio/sdk";
import { checkChunk, TURN_STATUS_CHUNK, type StreamChunk } from "./chunkSchema";
import { SseFrameReader, type SseFrame } from "./sseFrames";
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
  gatewayBaseUrl: string;
  threadId: string;
  turnId: string;
  headers: () => Record<string, string>;
  fetchImpl: FetchLike;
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

function waitUnlessAborted(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener("abort", done, { once: true });
    function done() {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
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
  const basePath =
    options.gatewayBaseUrl.replace(/\/+$/, "") +
    "/chat/threads/" +
    pathSegment(threadId) +
    "/turns/" +
    pathSegment(turnId) +
    "/events";

  let lastEventId = options.progress?.lastEventId;

  async function connect(): Promise<ReadableStreamDefaultReader<Uint8Array> | null> {
    const url = lastEventId === undefined ? basePath : basePath + "?after=" + lastEventId;
    try {
      const response = await options.fetchImpl(url, {
        method: "GET",
        headers: { ...options.headers(), Accept: "text/event-stream" },
        redirect: "error",
        signal,
      });
      if (!response.ok || !response.body) {
        await response.body?.cancel().catch(() => {});
        return null;
      }
      return response.body.getReader();
    } catch {
      return null;
    }
  }

  let reader = await connect();
  if (!reader) {
    outerSignal?.removeEventListener("abort", abort);
    return null;
  }

  const delays = [...FOLLOW_RECONNECT_DELAYS_MS];
  let frames = new SseFrameReader();
  let decoder = new TextDecoder();
  const pending: StreamChunk[] = [];
  let finished = false;

  const finish = () => {
    finished = true;
    outerSignal?.removeEventListener("abort", abort);
  };

  /** Reads one piece of the connection into `pending`; false when the connection ended or broke. */
  async function readPiece(current: ReadableStreamDefaultReader<Uint8Array>): Promise<boolean> {
    let result: ReadableStreamReadResult<Uint8Array>;
    try {
      result = await current.read();
    } catch {
      return false;
    }
    if (result.done) return false;
    for (const frame of frames.push(decoder.decode(result.value, { stream: true }))) {
      if (frame.data === "[DONE]") {
        finished = true;
        return true;
      }
      if (frame.event === "status" || frame.data === undefined) continue;
      const chunk = payloadOf(frame);
      if (frame.id !== undefined) lastEventId = frame.id;
      if (options.progress) {
        if (chunk) noteChunk(options.progress, chunk, frame.id);
        else if (frame.id !== undefined) options.progress.lastEventId = frame.id;
      }
      if (chunk && chunk.type !== TURN_STATUS_CHUNK) pending.push(chunk);
    }
    return true;
  }

  async function reconnect(): Promise<ReadableStreamDefaultReader<Uint8Array>> {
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
        while (pending.length === 0 && !finished) {
          if (signal.aborted) break;
          if (!(await readPiece(reader!))) {
            if (signal.aborted) break;
            reader = await reconnect();
            frames = new SseFrameReader();
            decoder = new TextDecoder();
          }
        }
      } catch (error) {
        if (signal.aborted) {
          finish();
          stream.close();
          return;
        }
        finish();
        controller.abort();
        stream.error(error);
        return;
      }
      const next = pending.shift();
      if (next) {
        stream.enqueue(next);
        return;
      }
      if (!signal.aborted) void reader?.cancel().catch(() => {});
      finish();
      stream.close();
    },
    cancel() {
      finish();
      controller.abort();
    },
  });
}
