/** Unframed text beyond this many characters means the sender is not speaking the protocol. */
export const MAX_UNFRAMED_CHARS = 1048576;

export class OversizedFrameError extends Error {
  constructor() {
    super("the followed turn sent an oversized frame");
    this.name = "OversizedFrameError";
  }
}

export interface SseFrame {
  /** Absent when the frame had no id or one that is not a safe integer. */
  id?: number;
  event?: string;
  /** Absent when the frame had no data line; several data lines are joined with LF. */
  data?: string;
}

function fieldValue(line: string, name: string): string | undefined {
  if (!line.startsWith(name + ":")) return undefined;
  const value = line.slice(name.length + 1);
  return value.startsWith(" ") ? value.slice(1) : value;
}

function parseFrame(text: string): SseFrame | null {
  const lines = text.split("\n").filter((line) => line !== "");
  if (lines.length === 0 || lines[0]!.startsWith(":")) return null;
  const frame: SseFrame = {};
  const data: string[] = [];
  for (const line of lines) {
    const id = fieldValue(line, "id");
    const event = fieldValue(line, "event");
    const dataLine = fieldValue(line, "data");
    if (id !== undefined) {
      const value = /^\d+$/.test(id) ? Number(id) : Number.NaN;
      if (Number.isSafeInteger(value)) frame.id = value;
      else delete frame.id;
    } else if (event !== undefined) {
      frame.event = event;
    } else if (dataLine !== undefined) {
      data.push(dataLine);
    }
  }
  if (data.length > 0) frame.data = data.join("\n");
  return frame;
}

/**
 * Turns the text of an event stream, read in arbitrary pieces, into frames. Line ends may be LF,
 * CR LF or a lone CR. A CR ending one read ends its line at once (waiting for the next read could
 * stall the turn's last frame); an LF opening the next read is then the rest of that CR LF.
 */
export class SseFrameReader {
  private buffer = "";
  private lastReadEndedInCarriageReturn = false;

  push(text: string): SseFrame[] {
    if (text === "") return [];
    const piece = this.lastReadEndedInCarriageReturn && text.startsWith("\n") ? text.slice(1) : text;
    this.lastReadEndedInCarriageReturn = text.endsWith("\r");
    this.buffer += piece.replace(/\r\n?/g, "\n");
    const blocks = this.buffer.split("\n\n");
    this.buffer = blocks.pop()!;
    if (this.buffer.length > MAX_UNFRAMED_CHARS) throw new OversizedFrameError();
    return blocks.map(parseFrame).filter((frame): frame is SseFrame => frame !== null);
  }
}

/** Event-stream text, in whatever pieces it arrives, as frames. */
export function sseFrameStream(): TransformStream<string, SseFrame> {
  const frames = new SseFrameReader();
  return new TransformStream<string, SseFrame>({
    transform(text, controller) {
      for (const frame of frames.push(text)) controller.enqueue(frame);
    },
  });
}

/**
 * The frames of an event-stream body: bytes decoded as UTF-8 (a character split across reads is kept
 * whole), then framed. Reading fails with `OversizedFrameError` on unframed text beyond the limit.
 */
export function readFrames(body: ReadableStream<Uint8Array<ArrayBuffer>>): ReadableStream<SseFrame> {
  return body.pipeThrough(new TextDecoderStream()).pipeThrough(sseFrameStream());
}
