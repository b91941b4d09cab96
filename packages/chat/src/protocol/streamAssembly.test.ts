import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { directFrames, eventFrames } from "../testing/fakeGateway";
import { plain, scriptedGateway, startSession, userMessage } from "../testing/turnHarness";

const MESSAGES = "POST /chat/threads/th/messages";
const EVENTS = "GET /chat/threads/th/turns/t1/events";

type Path = "direct" | "followed";

/** Runs `chunks` as the answer to a user turn (direct) or as a followed running turn. */
async function assemble(path: Path, chunks: unknown[], options: { done?: boolean } = {}) {
  const gateway = scriptedGateway(
    path === "direct"
      ? { [MESSAGES]: [{ pieces: directFrames(chunks, options.done ?? true) }] }
      : { [EVENTS]: [{ pieces: eventFrames(chunks, 1, options.done ?? true), end: "hang" }] },
  );
  const session = startSession(gateway, { messages: [userMessage("go")] });
  if (path === "direct") await session.chat.regenerate();
  else await session.followTurn("t1");
  expect(gateway.unexpected).toEqual([]);
  const messages = session.chat.messages;
  return { session, messages, last: plain(messages[messages.length - 1]!) };
}

const start = { type: "start", messageId: "a1" };
const tool = (name: string, id = "c1") => ({ type: "tool-input-available", toolCallId: id, toolName: name, input: { to: "kim" } });

const cases: Array<{ name: string; chunks: unknown[]; parts: unknown[]; metadata?: unknown }> = [
  {
    name: "text",
    chunks: [start, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Hel" }, { type: "text-delta", id: "t", delta: "lo" }, { type: "text-end", id: "t" }],
    parts: [{ type: "text", text: "Hello", state: "done" }],
  },
  {
    name: "reasoning",
    chunks: [start, { type: "reasoning-start", id: "r" }, { type: "reasoning-delta", id: "r", delta: "hmm" }, { type: "reasoning-end", id: "r" }],
    parts: [{ type: "reasoning", id: "r", text: "hmm", state: "done" }],
  },
  {
    name: "streamed tool input, then output",
    chunks: [start, { type: "start-step" }, { type: "tool-input-start", toolCallId: "c1", toolName: "lookup" }, { type: "tool-input-delta", toolCallId: "c1", inputTextDelta: '{"q": "or' }, { type: "tool-input-delta", toolCallId: "c1", inputTextDelta: 'ders"}' }, { type: "tool-input-available", toolCallId: "c1", toolName: "lookup", input: { q: "orders" } }, { type: "tool-output-available", toolCallId: "c1", output: { rows: 2 } }, { type: "finish-step" }],
    parts: [{ type: "step-start" }, { type: "tool-lookup", toolCallId: "c1", state: "output-available", input: { q: "orders" }, output: { rows: 2 } }],
  },
  {
    name: "dynamic tool whose input failed",
    chunks: [start, { type: "tool-input-start", toolCallId: "c1", toolName: "mcp.search", dynamic: true, title: "Search" }, { type: "tool-input-error", toolCallId: "c1", toolName: "mcp.search", input: "{bad", errorText: "bad input" }],
    parts: [{ type: "dynamic-tool", toolName: "mcp.search", toolCallId: "c1", state: "output-error", input: "{bad", errorText: "bad input", title: "Search" }],
  },
  {
    name: "approval requested with a reason, then rejected by the user",
    chunks: [start, tool("send_mail"), { type: "tool-approval-request", approvalId: "ap1", toolCallId: "c1", reason: "foreign_text", isAutomatic: false, signature: "sig" }, { type: "tool-approval-response", approvalId: "ap1", approved: false, reason: "not now" }, { type: "tool-output-denied", toolCallId: "c1" }],
    parts: [{ type: "tool-send_mail", toolCallId: "c1", state: "output-denied", input: { to: "kim" }, approval: { id: "ap1", signature: "sig", approved: false, reason: "not now" } }],
  },
  {
    name: "approval decided by the gateway",
    chunks: [start, tool("send_mail"), { type: "tool-approval-request", approvalId: "ap1", toolCallId: "c1", isAutomatic: true }, { type: "tool-approval-response", approvalId: "ap1", approved: true }, { type: "tool-output-available", toolCallId: "c1", output: "sent", preliminary: true }],
    parts: [{ type: "tool-send_mail", toolCallId: "c1", state: "output-available", input: { to: "kim" }, output: "sent", preliminary: true, approval: { id: "ap1", isAutomatic: true, approved: true } }],
  },
  {
    name: "approval still waiting",
    chunks: [start, tool("send_mail"), { type: "tool-approval-request", approvalId: "ap1", toolCallId: "c1", reason: "run_code_taint" }],
    parts: [{ type: "tool-send_mail", toolCallId: "c1", state: "approval-requested", input: { to: "kim" }, approval: { id: "ap1", reason: "run_code_taint" } }],
  },
  {
    name: "tool failure",
    chunks: [start, tool("lookup"), { type: "tool-output-error", toolCallId: "c1", errorText: "timeout" }],
    parts: [{ type: "tool-lookup", toolCallId: "c1", state: "output-error", input: { to: "kim" }, errorText: "timeout" }],
  },
  {
    name: "sources, files and custom parts",
    chunks: [start, { type: "source-url", sourceId: "s1", url: "https://a.example", title: "A" }, { type: "source-document", sourceId: "s2", mediaType: "application/pdf", title: "Plan", filename: "plan.pdf" }, { type: "file", url: "https://f.example/x.png", mediaType: "image/png" }, { type: "reasoning-file", url: "https://f.example/r.png", mediaType: "image/png" }, { type: "custom", kind: "ping" }],
    parts: [{ type: "source-url", sourceId: "s1", url: "https://a.example", title: "A" }, { type: "source-document", sourceId: "s2", mediaType: "application/pdf", title: "Plan", filename: "plan.pdf" }, { type: "file", url: "https://f.example/x.png", mediaType: "image/png" }, { type: "file", url: "https://f.example/r.png", mediaType: "image/png" }, { type: "custom", kind: "ping" }],
  },
  {
    name: "data parts: appended, replaced by id, transient and turn status not stored",
    chunks: [start, { type: "data-model", data: { id: "m1" } }, { type: "data-approval-reason", id: "x", data: { reason: "a" } }, { type: "data-approval-reason", id: "x", data: { reason: "b" } }, { type: "data-progress", data: 1, transient: true }, { type: "data-turn-status", data: { state: "running" } }],
    parts: [{ type: "data-model", data: { id: "m1" } }, { type: "data-approval-reason", id: "x", data: { reason: "b" } }],
  },
  {
    name: "reset-step drops the current step only",
    chunks: [start, { type: "start-step" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "kept" }, { type: "text-end", id: "t" }, { type: "start-step" }, tool("lookup"), { type: "text-start", id: "u" }, { type: "text-delta", id: "u", delta: "gone" }, { type: "reset-step" }, { type: "text-start", id: "v" }, { type: "text-delta", id: "v", delta: "again" }, { type: "text-end", id: "v" }],
    parts: [{ type: "step-start" }, { type: "text", text: "kept", state: "done" }, { type: "step-start" }, { type: "text", text: "again", state: "done" }],
  },
  {
    name: "metadata merged from start, message-metadata and finish; abort changes nothing",
    chunks: [{ type: "start", messageId: "a1", messageMetadata: { model: "m" } }, { type: "message-metadata", messageMetadata: { tokens: 3 } }, { type: "abort", reason: "user" }, { type: "finish", finishReason: "stop", messageMetadata: { done: true } }],
    parts: [],
    metadata: { model: "m", tokens: 3, done: true },
  },
];

describe.each<Path>(["direct", "followed"])("assembly through the %s path", (path) => {
  it.each(cases)("$name", async ({ chunks, parts, metadata }) => {
    const { session, last } = await assemble(path, chunks);
    expect(session.chat.status).toBe("ready");
    expect(last.id).toBe("a1");
    expect(last.parts).toEqual(parts);
    if (metadata !== undefined) expect(last.metadata).toEqual(metadata);
  });
});

describe("chunks that cannot be applied", () => {
  const opened = [start, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "ok" }];
  const faults: Array<{ name: string; chunk: unknown; error: RegExp }> = [
    { name: "a malformed chunk", chunk: { type: "text-delta", id: "t" }, error: /invalid "text-delta" chunk/ },
    { name: "an unknown chunk type", chunk: { type: "telepathy" }, error: /unknown stream chunk type "telepathy"/ },
    { name: "text for an unknown part", chunk: { type: "text-delta", id: "zz", delta: "?" }, error: /missing text part/ },
    { name: "output for an unknown tool call", chunk: { type: "tool-output-available", toolCallId: "zz", output: 1 }, error: /No tool invocation found/ },
    { name: "an approval request for an unknown call", chunk: { type: "tool-approval-request", approvalId: "a", toolCallId: "zz" }, error: /unknown tool call "zz"/ },
    { name: "a decision on an unknown approval", chunk: { type: "tool-approval-response", approvalId: "zz", approved: true }, error: /unknown approval "zz"/ },
    { name: "arguments for a call never started", chunk: { type: "tool-input-delta", toolCallId: "zz", inputTextDelta: "{" }, error: /missing tool call/ },
  ];
  const rest = [{ type: "text-delta", id: "t", delta: "!" }, { type: "text-end", id: "t" }];

  it.each(faults)("$name fails a direct turn", async ({ chunk, error }) => {
    const { session, last } = await assemble("direct", [...opened, chunk, ...rest]);
    expect(session.chat.status).toBe("error");
    expect(session.chat.error?.message).toMatch(error);
    expect(last.parts).toEqual([{ type: "text", text: "ok", state: "streaming" }]);
  });

  it.each(faults)("$name is dropped from a followed turn", async ({ chunk }) => {
    const { session, last } = await assemble("followed", [...opened, chunk, ...rest]);
    expect(session.chat.status).toBe("ready");
    expect(last.parts).toEqual([{ type: "text", text: "ok!", state: "done" }]);
  });

  it.each<Path>(["direct", "followed"])("an error chunk ends a %s turn in error", async (path) => {
    const { session } = await assemble(path, [...opened, { type: "error", errorText: "model overloaded" }, ...rest]);
    expect(session.chat.status).toBe("error");
    expect(session.chat.error?.message).toBe("model overloaded");
  });

  it("a direct answer cut off before [DONE] is an interrupted turn, keeping what arrived", async () => {
    const { session, last } = await assemble("direct", opened, { done: false });
    expect(session.chat.status).toBe("error");
    expect(session.chat.error?.message).toBe("the response stream ended before the turn finished");
    expect(last.parts).toEqual([{ type: "text", text: "ok", state: "streaming" }]);
  });
});

describe("which message a stream lands in", () => {
  const paused: UIMessage = {
    id: "a1",
    role: "assistant",
    parts: [
      { type: "step-start" },
      { type: "tool-send_mail", toolCallId: "c1", state: "approval-responded", input: {}, approval: { id: "ap1", approved: true } },
    ],
  };
  const continued = [{ type: "start", messageId: "a1" }, { type: "tool-output-available", toolCallId: "c1", output: "sent" }, { type: "start-step" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Done." }, { type: "text-end", id: "t" }];

  it.each<Path>(["direct", "followed"])("a %s continuation extends the paused assistant message", async (path) => {
    const gateway = scriptedGateway(
      path === "direct"
        ? { [MESSAGES]: [{ pieces: directFrames(continued) }] }
        : { [EVENTS]: [{ pieces: eventFrames(continued) }] },
    );
    const session = startSession(gateway, { messages: [userMessage("mail kim"), paused] });
    if (path === "direct") await session.chat.sendMessage();
    else await session.followTurn("t1");
    expect(session.chat.messages.map((message) => message.id)).toEqual(["u1", "a1"]);
    expect(plain(session.chat.messages[1]!.parts)).toEqual([
      { type: "step-start" },
      { type: "tool-send_mail", toolCallId: "c1", state: "output-available", input: {}, output: "sent", approval: { id: "ap1", approved: true } },
      { type: "step-start" },
      { type: "text", text: "Done.", state: "done" },
    ]);
    if (path === "direct") expect(gateway.requests[0]!.body).toEqual({ continuation: true, timeZone: "Europe/Berlin" });
  });

  it("a followed turn whose start names a new message becomes its own message, read from the start", async () => {
    const answered: UIMessage = { id: "a1", role: "assistant", parts: [{ type: "text", text: "Which day?", state: "done" }] };
    const fresh = [{ type: "start", messageId: "a2" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Booked." }, { type: "text-end", id: "t" }];
    const gateway = scriptedGateway({ [EVENTS]: [{ pieces: eventFrames(fresh), end: "hang" }, { pieces: eventFrames(fresh) }] });
    const session = startSession(gateway, { messages: [userMessage("book"), answered] });
    await session.followTurn("t1");
    expect(session.chat.status).toBe("ready");
    expect(plain(session.chat.messages)).toEqual([
      plain(userMessage("book")),
      answered,
      { id: "a2", role: "assistant", parts: [{ type: "text", text: "Booked.", state: "done" }] },
    ]);
    expect(gateway.routes()).toEqual([EVENTS, EVENTS]);
    expect(gateway.requests[0]!.signal?.aborted).toBe(true);
  });
});
