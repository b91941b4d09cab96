import { describe, expect, it } from "vitest";
import type { StreamChunk } from "../chunkSchema";
import { toSdkStream } from "./sdkChunks";

const delta = (text: string) => ({ type: "text-delta", id: "t", delta: text }) as StreamChunk;

describe("toSdkStream", () => {
  it("drops chunks that had already arrived once the request is aborted", async () => {
    // One network read can hold many chunks: all of them are queued before the reader takes the first.
    const source = new ReadableStream<StreamChunk>({
      start(controller) {
        for (const text of ["one", "two", "three"]) controller.enqueue(delta(text));
      },
    });
    const abort = new AbortController();
    const reader = toSdkStream(source, { signal: abort.signal }).getReader();
    expect(await reader.read()).toEqual({ done: false, value: delta("one") });
    abort.abort(new DOMException("stopped", "AbortError"));
    await expect(reader.read()).rejects.toMatchObject({ name: "AbortError" });
  });

  it("passes every chunk through when nothing aborts", async () => {
    const source = new ReadableStream<StreamChunk>({
      start(controller) {
        controller.enqueue(delta("a"));
        controller.enqueue(delta("b"));
        controller.close();
      },
    });
    const reader = toSdkStream(source, { signal: new AbortController().signal }).getReader();
    const received: unknown[] = [];
    for (let next = await reader.read(); !next.done; next = await reader.read()) received.push(next.value);
    expect(received).toEqual([delta("a"), delta("b")]);
  });
});
