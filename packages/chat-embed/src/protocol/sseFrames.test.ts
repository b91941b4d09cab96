import { describe, expect, it } from "vitest";
import { readFrames, type SseFrame } from "./sseFrames";

// Every line ending, a comment, several data lines, and characters of two, three and four bytes.
const STREAM =
  ": keep-alive\n\n" +
  "id: 1\r\nevent: chunk\r\ndata: {\"payload\":{\"type\":\"text-delta\",\"id\":\"t\",\"delta\":\"café\"}}\r\n\r\n" +
  "id: 2\revent: status\rdata: running\r\r" +
  "id: 3\ndata: first line €\ndata: second line 😀\n\n" +
  "id: x\ndata: no usable id\n\n" +
  "data: [DONE]\n\n";

async function framesOf(pieces: readonly Uint8Array<ArrayBuffer>[]): Promise<SseFrame[]> {
  const body = new ReadableStream<Uint8Array<ArrayBuffer>>({
    start(controller) {
      for (const piece of pieces) controller.enqueue(piece);
      controller.close();
    },
  });
  const frames: SseFrame[] = [];
  const reader = readFrames(body).getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return frames;
    frames.push(value);
  }
}

/** A small deterministic generator, so a failing split can be reproduced. */
function random(seed: number) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

describe("reading an event stream", () => {
  const bytes = new TextEncoder().encode(STREAM);

  it("frames the whole body as the protocol reads it", async () => {
    expect(await framesOf([bytes])).toEqual([
      { id: 1, event: "chunk", data: '{"payload":{"type":"text-delta","id":"t","delta":"café"}}' },
      { id: 2, event: "status", data: "running" },
      { id: 3, data: "first line €\nsecond line 😀" },
      { data: "no usable id" },
      { data: "[DONE]" },
    ]);
  });

  it("gives the same frames however the bytes are split into reads", async () => {
    const whole = await framesOf([bytes]);
    for (let cut = 1; cut < bytes.length; cut++) {
      expect(await framesOf([bytes.slice(0, cut), bytes.slice(cut)]), `split at byte ${cut}`).toEqual(whole);
    }
    const next = random(7);
    for (let trial = 0; trial < 200; trial++) {
      const cuts = [...new Set(Array.from({ length: 1 + Math.floor(next() * 12) }, () => 1 + Math.floor(next() * (bytes.length - 1))))].sort((a, b) => a - b);
      const bounds = [0, ...cuts, bytes.length];
      const pieces = bounds.slice(1).map((end, index) => bytes.slice(bounds[index], end));
      expect(await framesOf(pieces), `split at bytes ${cuts.join(", ")}`).toEqual(whole);
    }
  });
});
