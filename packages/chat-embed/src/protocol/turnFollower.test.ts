import { afterEach, describe, expect, it, vi } from "vitest";
import { eventFrames, fakeGateway, jsonAnswer, streamAnswer, type ScriptedBody } from "../testing/fakeGateway";
import type { StreamChunk } from "./chunkSchema";
import { MAX_UNFRAMED_CHARS } from "./sseFrames";
import { followTurn } from "./turnFollower";

const BASE = "https://gw.example";
const EVENTS = BASE + "/chat/threads/th/turns/tu/events";

afterEach(() => vi.useRealTimers());

/** Each connection answers with the next scripted body; past the script, connections fail. */
function scriptedConnections(bodies: Array<ScriptedBody | Response | Error>) {
  let next = 0;
  return fakeGateway((request) => {
    const body = bodies[next++];
    if (body === undefined || body instanceof Error) throw body ?? new TypeError("network error");
    return body instanceof Response ? body : streamAnswer(body, request.signal);
  });
}

async function collect(stream: ReadableStream<StreamChunk>) {
  const chunks: StreamChunk[] = [];
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return { chunks, error: undefined };
      chunks.push(value);
    }
  } catch (error) {
    return { chunks, error: (error as Error).message };
  }
}

function follow(gateway: ReturnType<typeof fakeGateway>, extra: { threadId?: string; turnId?: string; signal?: AbortSignal } = {}) {
  return followTurn({
    connection: { gatewayBaseUrl: BASE + "/", getToken: () => "tok", sessionId: () => "s", fetchImpl: gateway.fetchImpl },
    threadId: extra.threadId ?? "th",
    turnId: extra.turnId ?? "tu",
    ...(extra.signal ? { signal: extra.signal } : {}),
  });
}

const hello = { type: "text-delta", id: "t", delta: "hello" };
const world = { type: "text-delta", id: "t", delta: " world" };
const payload = (chunk: unknown) => JSON.stringify({ payload: chunk });

describe("framing", () => {
  const cases: Array<{ name: string; pieces: string[] }> = [
    { name: "LF line ends", pieces: [`id: 1\ndata: ${payload(hello)}\n\nid: 2\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    { name: "CRLF line ends", pieces: [`id: 1\r\ndata: ${payload(hello)}\r\n\r\nid: 2\r\ndata: ${payload(world)}\r\n\r\ndata: [DONE]\r\n\r\n`] },
    { name: "lone CR line ends", pieces: [`id: 1\rdata: ${payload(hello)}\r\rid: 2\rdata: ${payload(world)}\r\rdata: [DONE]\r\r`] },
    { name: "a CRLF split between reads", pieces: [`data: ${payload(hello)}\r`, `\n\r`, `\ndata: ${payload(world)}\r\n\r\ndata: [DONE]\r\n\r\n`] },
    { name: "a CR CR boundary split between reads", pieces: [`data: ${payload(hello)}\r`, `\rdata: ${payload(world)}\r\r`, `data: [DONE]\r\r`] },
    { name: "one character per read", pieces: [...`data: ${payload(hello)}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    { name: "comment frames", pieces: [`: keep-alive\n\ndata: ${payload(hello)}\n\n:\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    { name: "status events and frames without data", pieces: [`id: 1\nevent: status\ndata: ${payload({ type: "text-delta", id: "t", delta: "NO" })}\n\nid: 2\nevent: chunk\n\ndata: ${payload(hello)}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    { name: "turn-status payloads", pieces: [`data: ${payload({ type: "data-turn-status", data: { state: "running" } })}\n\ndata: ${payload(hello)}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    { name: "data split over several lines", pieces: [`data: {"payload":\ndata: ${JSON.stringify(hello)}}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`] },
    {
      name: "invalid payloads, dropped silently",
      pieces: [
        `data: not json\n\ndata: ${payload([hello])}\n\ndata: ${payload({ type: "" })}\n\ndata: ${payload({ type: "text-delta", id: "t" })}\n\n`,
        `data: ${payload({ type: "telepathy" })}\n\ndata: {"chunk": ${JSON.stringify(hello)}}\n\ndata: ${payload(hello)}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\n`,
      ],
    },
    { name: "text after the end marker", pieces: [`data: ${payload(hello)}\n\ndata: ${payload(world)}\n\ndata: [DONE]\n\ndata: ${payload(hello)}\n\n`] },
  ];

  it.each(cases)("$name", async ({ pieces }) => {
    const gateway = scriptedConnections([{ pieces, end: "hang" }]);
    const { chunks, error } = await collect((await follow(gateway))!);
    expect(error).toBeUndefined();
    expect(chunks).toEqual([hello, world]);
    expect(gateway.requests).toHaveLength(1);
  });

  it("asks for an event stream with the session headers and refuses redirects", async () => {
    const gateway = scriptedConnections([{ pieces: ["data: [DONE]\n\n"] }]);
    await collect((await follow(gateway))!);
    expect(gateway.requests[0]).toMatchObject({
      url: EVENTS,
      headers: { Accept: "text/event-stream", Authorization: "Bearer tok", "X-Orvia-Session-Id": "s" },
      redirect: "error",
    });
  });

  it("fails on unframed text beyond the bound, but not on a long complete frame", async () => {
    const long = "x".repeat(MAX_UNFRAMED_CHARS);
    const fits = scriptedConnections([{ pieces: [`data: ${payload({ ...hello, delta: long })}\n\n`, "data: [DONE]\n\n"] }]);
    expect((await collect((await follow(fits))!)).chunks).toHaveLength(1);

    const endless = scriptedConnections([{ pieces: ["data: " + long.slice(0, 600000), long.slice(0, 448571)], end: "hang" }]);
    expect((await collect((await follow(endless))!)).error).toBe("the followed turn sent an oversized frame");
  });
});

describe("reconnecting", () => {
  it("resumes after the last event id, counting ids of dropped payloads but not unsafe ids", async () => {
    vi.useFakeTimers();
    const gateway = scriptedConnections([
      { pieces: [...eventFrames([hello], 40, false), `id: 41\ndata: ${payload({ type: "nope" })}\n\nid: 9007199254740993\ndata: ${payload(world)}\n\nid: x\n\n`], end: "fail" },
      { pieces: eventFrames([world], 42) },
    ]);
    const result = collect((await follow(gateway))!);
    await vi.advanceTimersByTimeAsync(499);
    expect(gateway.requests).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect((await result).chunks).toEqual([hello, world, world]);
    expect(gateway.requests.map((request) => request.url)).toEqual([EVENTS, EVENTS + "?after=41"]);
  });

  it("starts over when no id was seen", async () => {
    vi.useFakeTimers();
    const gateway = scriptedConnections([{ pieces: [`data: ${payload(hello)}\n\n`] }, { pieces: ["data: [DONE]\n\n"] }]);
    const result = collect((await follow(gateway))!);
    await vi.advanceTimersByTimeAsync(500);
    await result;
    expect(gateway.requests.map((request) => request.url)).toEqual([EVENTS, EVENTS]);
  });

  it("shares one budget of 500, 1000, 2000 and 4000 ms across breaks and failed attempts", async () => {
    vi.useFakeTimers();
    const broken = (id: number): ScriptedBody => ({ pieces: eventFrames([hello], id, false), end: "close" });
    const gateway = scriptedConnections([broken(1), broken(2), jsonAnswer(503, {}), broken(3), broken(4), broken(5)]);
    const result = collect((await follow(gateway))!);
    const times: number[] = [];
    for (let t = 0; t < 8000; t += 50) {
      await vi.advanceTimersByTimeAsync(50);
      while (times.length < gateway.requests.length - 1) times.push(t + 50);
    }
    const { chunks, error } = await result;
    expect(error).toBe("the followed turn stream was lost");
    expect(chunks).toHaveLength(4);
    expect(times).toEqual([500, 1500, 3500, 7500]);
    expect(gateway.requests.map((request) => new URL(request.url).search)).toEqual(["", "?after=1", "?after=2", "?after=2", "?after=3"]);
  });
});

describe("attaching and detaching", () => {
  it.each([
    { name: "network failure", first: new TypeError("offline") },
    { name: "non-2xx answer", first: jsonAnswer(404, { error: "no such turn" }) },
    { name: "answer without a body", first: new Response(null, { status: 200 }) },
  ])("gives nothing when the first connection fails: $name", async ({ first }) => {
    expect(await follow(scriptedConnections([first]))).toBeNull();
  });

  it.each([
    { threadId: "..", turnId: "tu" },
    { threadId: ".", turnId: "tu" },
    { threadId: "th", turnId: ".." },
    { threadId: "", turnId: "tu" },
    { threadId: "th", turnId: "" },
  ])("never follows thread $threadId turn $turnId", async (ids) => {
    const gateway = scriptedConnections([{ pieces: ["data: [DONE]\n\n"] }]);
    expect(await follow(gateway, ids)).toBeNull();
    expect(gateway.requests).toHaveLength(0);
  });

  it("percent-encodes the ids", async () => {
    const gateway = scriptedConnections([{ pieces: ["data: [DONE]\n\n"] }]);
    await collect((await follow(gateway, { threadId: "a/b", turnId: "c?d" }))!);
    expect(gateway.requests[0]!.url).toBe(BASE + "/chat/threads/a%2Fb/turns/c%3Fd/events");
  });

  it("ends quietly on abort, also while waiting to reconnect", async () => {
    vi.useFakeTimers();
    const reading = new AbortController();
    const live = scriptedConnections([{ pieces: eventFrames([hello], 1, false), end: "hang" }]);
    const first = collect((await follow(live, { signal: reading.signal }))!);
    await vi.advanceTimersByTimeAsync(0);
    reading.abort();
    expect(await first).toEqual({ chunks: [hello], error: undefined });

    const waiting = new AbortController();
    const dropped = scriptedConnections([{ pieces: eventFrames([hello], 1, false) }]);
    const second = collect((await follow(dropped, { signal: waiting.signal }))!);
    await vi.advanceTimersByTimeAsync(100);
    waiting.abort();
    expect(await second).toEqual({ chunks: [hello], error: undefined });
    await vi.advanceTimersByTimeAsync(10000);
    expect(dropped.requests).toHaveLength(1);
  });

  it("cancelling the stream aborts the connection", async () => {
    const gateway = scriptedConnections([{ pieces: eventFrames([hello], 1, false), end: "hang" }]);
    const stream = (await follow(gateway))!;
    const reader = stream.getReader();
    await reader.read();
    await reader.cancel();
    expect(gateway.requests[0]!.signal?.aborted).toBe(true);
  });
});
