import { TURN_STATUS_CHUNK, type StreamChunk } from "./chunkSchema";

/**
 * How far this view got through one gateway turn: the turn, the assistant message it writes and the
 * id of the last event read from it. A stream cut off mid-turn resumes after that event, so nothing
 * the message already holds is applied twice.
 */
export interface TurnProgress {
  turnId: string | null;
  messageId: string | null;
  lastEventId: number | undefined;
  /** The gateway ended the turn with an error chunk (it failed, or it was cut short when the gateway stopped). */
  failed: boolean;
}

export function turnProgress(turnId: string | null, lastEventId?: number): TurnProgress {
  return { turnId, messageId: null, lastEventId, failed: false };
}

/** The turn is named by the answer's header and again by its first status chunk; the message by `start`. */
export function noteChunk(progress: TurnProgress, chunk: StreamChunk, eventId: number | undefined): void {
  if (eventId !== undefined) progress.lastEventId = eventId;
  if (chunk.type === "start" && chunk.messageId !== undefined) progress.messageId = chunk.messageId;
  if (chunk.type === "error") progress.failed = true;
  if (chunk.type === TURN_STATUS_CHUNK && progress.turnId === null) {
    const turnId = (chunk.data as { turnId?: unknown } | null)?.turnId;
    if (typeof turnId === "string" && turnId !== "") progress.turnId = turnId;
  }
}
