import type { UIMessage } from "ai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { directFrames, eventFrames, jsonAnswer, streamAnswer } from "../testing/fakeGateway";
import { plain, scriptedGateway, startSession, userMessage, type Answer } from "../testing/turnHarness";
import { runErrorText } from "./runErrorCard";
import { FOLLOW_RECONNECT_DELAYS_MS } from "./turnFollower";

const MESSAGES = "POST /chat/threads/th/messages";
const THREAD = "GET /chat/threads/th";
const events = (turnId: string) => `GET /chat/threads/th/turns/${turnId}/events`;

afterEach(() => vi.useRealTimers());

/**
 * With fake timers: lets the continuation sent on opening the thread go out and fail, and what that
 * failure schedules for the next tick start.
 */
async function openedAndFailed(session: ReturnType<typeof startSession>) {
  for (let turn = 0; turn < 100 && session.chat.status !== "error"; turn++) await vi.advanceTimersByTimeAsync(0);
  expect(session.chat.status).toBe("error");
  await vi.advanceTimersByTimeAsync(1);
}

const text = (id: string, words: string) => [
  { type: "text-start", id },
  { type: "text-delta", id, delta: words },
  { type: "text-end", id },
];
const answerStream = (messageId: string, words: string) => ({
  pieces: directFrames([{ type: "start", messageId }, ...text("t", words), { type: "finish" }]),
});

const awaitingApproval: UIMessage = {
  id: "a1",
  role: "assistant",
  parts: [
    { type: "step-start" },
    { type: "tool-send_mail", toolCallId: "c1", state: "approval-requested", input: {}, approval: { id: "ap1" } },
  ],
};
const approved: UIMessage = {
  ...awaitingApproval,
  parts: [
    { type: "step-start" },
    { type: "tool-send_mail", toolCallId: "c1", state: "approval-responded", input: {}, approval: { id: "ap1", approved: true } },
  ],
};
const asking: UIMessage = {
  id: "a1",
  role: "assistant",
  parts: [{ type: "step-start" }, { type: "tool-ask_human", toolCallId: "q1", state: "input-available", input: { question: "Which day?" } }],
};

describe("sending a user turn", () => {
  it("creates the thread first, posts the turn and reports what was consumed", async () => {
    const gateway = scriptedGateway({
      "POST /chat/threads": [jsonAnswer(200, { thread: { id: "th" } })],
      [MESSAGES]: [answerStream("a1", "Hi")],
    });
    const created = vi.fn();
    const onSkillConsumed = vi.fn();
    const onAttachmentsSent = vi.fn();
    const session = startSession(gateway, {
      threadId: null,
      getModel: () => "fast",
      getSkillName: () => "weekly",
      peekAttachmentIds: () => ["f1", "f2"],
      onThreadCreated: created,
      onSkillConsumed,
      onAttachmentsSent,
    });
    const long = "  Plan\n\tthe   offsite " + "x".repeat(100);
    await session.chat.sendMessage({ text: long });
    expect(gateway.routes()).toEqual(["POST /chat/threads", MESSAGES]);
    expect(gateway.requests[1]!.body).toEqual({ text: long, model: "fast", skillName: "weekly", attachmentIds: ["f1", "f2"], timeZone: "Europe/Berlin" });
    expect(created).toHaveBeenCalledWith({ id: "th", title: ("Plan the offsite " + "x".repeat(100)).slice(0, 80) });
    expect(session.threadId).toBe("th");
    expect(onSkillConsumed).toHaveBeenCalledOnce();
    expect(onAttachmentsSent).toHaveBeenCalledWith(["f1", "f2"]);
    expect(session.lastRequest).toEqual({ kind: "text", sent: true, signedOut: false, turnCutOff: false });
  });

  it("keeps attachments and skill when the turn is refused, and sends no optional field it does not have", async () => {
    const gateway = scriptedGateway({ [MESSAGES]: [jsonAnswer(413, { error: "too big" })] });
    const onAttachmentsSent = vi.fn();
    const onSkillConsumed = vi.fn();
    const session = startSession(gateway, { peekAttachmentIds: () => ["f1"], getSkillName: () => "s", getTimeZone: () => undefined, onAttachmentsSent, onSkillConsumed });
    await session.chat.sendMessage({ text: "" });
    expect(gateway.requests[0]!.body).toEqual({ text: "", skillName: "s", attachmentIds: ["f1"] });
    expect(session.chat.error?.message).toBe("too big");
    expect(onAttachmentsSent).not.toHaveBeenCalled();
    expect(onSkillConsumed).not.toHaveBeenCalled();
  });

  it.each<{ name: string; threadId: string | null; answers: Record<string, Response[]>; title: string }>([
    { name: "thread creation failed", threadId: null, answers: {}, title: "Your message was not sent." },
    { name: "signed out", threadId: "th", answers: { [MESSAGES]: [jsonAnswer(401, {})] }, title: "You were signed out." },
    { name: "gateway failure", threadId: "th", answers: { [MESSAGES]: [jsonAnswer(500, {})] }, title: "The response was interrupted." },
  ])("a failed user turn ($name) explains itself", async ({ threadId, answers, title }) => {
    const gateway = scriptedGateway({ "POST /chat/threads": [jsonAnswer(503, { error: "down" })], ...answers });
    const session = startSession(gateway, { threadId });
    await session.chat.sendMessage({ text: "hi" });
    expect(session.chat.status).toBe("error");
    expect(runErrorText(session.lastRequest).title).toBe(title);
  });
});

describe("automatic continuation", () => {
  it("an approval decision sends exactly one continuation", async () => {
    const gateway = scriptedGateway({
      [MESSAGES]: [{ pieces: directFrames([{ type: "start", messageId: "a1" }, { type: "tool-output-available", toolCallId: "c1", output: "sent" }, { type: "start-step" }, ...text("t", "Sent.")]) }],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), awaitingApproval] });
    await session.chat.addToolApprovalResponse({ id: "ap1", approved: true });
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts.at(-1)).toMatchObject({ text: "Sent.", state: "done" }));
    expect(gateway.routes()).toEqual([MESSAGES]);
    expect(gateway.requests[0]!.body).toEqual({ continuation: true, timeZone: "Europe/Berlin" });
    expect(runErrorText(session.lastRequest).title).toBe("The response was interrupted.");
  });

  it.each([
    { name: "in a new step", reply: [{ type: "start", messageId: "a1" }, { type: "start-step" }, ...text("t", "Booked.")] },
    { name: "in the same step", reply: [{ type: "start", messageId: "a1" }, ...text("t", "Booked.")] },
  ])("one answered question sends exactly one continuation, answered $name", async ({ reply }) => {
    const gateway = scriptedGateway({ [MESSAGES]: [{ pieces: directFrames(reply) }, { pieces: directFrames(reply) }] });
    const session = startSession(gateway, { messages: [userMessage("book"), asking] });
    await session.chat.addToolOutput({ tool: "ask_human", toolCallId: "q1", output: { status: "answered", answer: "Monday" } });
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts.at(-1)).toMatchObject({ text: "Booked.", state: "done" }));
    await session.chat.addToolOutput({ tool: "ask_human", toolCallId: "q1", output: { status: "answered", answer: "Monday" } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(gateway.routes()).toEqual([MESSAGES]);
  });

  it("a continuation that failed releases its question, so Retry may send it again", async () => {
    const gateway = scriptedGateway({ [MESSAGES]: [jsonAnswer(502, { error: "bad gateway" }), { pieces: directFrames([{ type: "start", messageId: "a1" }, ...text("t", "Booked.")]) }] });
    const session = startSession(gateway, { messages: [userMessage("book"), asking] });
    await session.chat.addToolOutput({ tool: "ask_human", toolCallId: "q1", output: { status: "answered" } });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));
    await session.retryContinuation();
    expect(gateway.routes()).toEqual([MESSAGES, MESSAGES]);
    expect(session.chat.status).toBe("ready");
  });
});

describe("refused continuations", () => {
  it("follows the running turn a 409 names, and never the same turn twice", async () => {
    const running = { error: "a turn is running", code: "turn_running", turnId: "t9" };
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(409, running), jsonAnswer(409, running)],
      [events("t9")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, { type: "tool-output-available", toolCallId: "c1", output: "sent" }]) }],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    // Opening a thread whose call was decided but never continued sends the continuation.
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts[1]).toMatchObject({ state: "output-available", output: "sent" }));
    expect(session.chat.status).toBe("ready");
    expect(session.chat.error).toBeUndefined();

    await session.chat.sendMessage();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(session.chat.status).toBe("error");
    expect(gateway.routes()).toEqual([MESSAGES, events("t9"), MESSAGES]);
  });

  it("a refusal naming a turn of a new message shows that turn as its own message and sends nothing more", async () => {
    const other = [{ type: "start", messageId: "a2" }, ...text("t", "Other tab's answer")];
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(409, { error: "busy", code: "turn_running", turnId: "t9" })],
      [events("t9")]: [{ pieces: eventFrames(other), end: "hang" }, { pieces: eventFrames(other) }],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await vi.waitFor(() => expect(session.chat.messages.map((message) => message.id)).toEqual(["u1", "a1", "a2"]));
    await vi.waitFor(() => expect(session.chat.status).toBe("ready"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(gateway.routes()).toEqual([MESSAGES, events("t9"), events("t9")]);
    expect(plain(session.chat.messages[1])).toEqual(plain(approved));
  });

  it("reloads the thread when the run already continued, and offers a refresh when that read fails", async () => {
    const stored = [userMessage("mail kim"), { ...awaitingApproval, parts: [...approved.parts.slice(0, 1), { type: "text", text: "All sent.", state: "done" }] }] as UIMessage[];
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(409, { error: "no pending approval" }), jsonAnswer(409, { error: "no pending approval" })],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: stored }), jsonAnswer(500, {}), jsonAnswer(200, { thread: { id: "th" }, messages: stored })],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await vi.waitFor(() => expect(gateway.routes()).toContain(THREAD));
    await vi.waitFor(() => expect(session.historyRecovery).toBeNull());
    expect(plain(session.chat.messages)).toEqual(plain(stored));
    expect(session.chat.status).toBe("ready");

    session.chat.messages = [userMessage("mail kim"), approved];
    await session.chat.sendMessage();
    await vi.waitFor(() => expect(session.historyRecovery).toEqual({ messageId: "a1", state: "failed" }));
    expect(session.chat.status).toBe("error");
    await session.runHistoryRecovery();
    expect(session.historyRecovery).toBeNull();
    expect(plain(session.chat.messages)).toEqual(plain(stored));
  });

  it("polls for the live turn when a claim is live but no turn is named", async () => {
    vi.useFakeTimers();
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(409, { error: "busy", code: "worker_claim_live" })],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: [], liveTurn: null }), new TypeError("offline"), jsonAnswer(200, { thread: { id: "th" }, messages: [], liveTurn: { turnId: "t4" } })],
      [events("t4")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, { type: "tool-output-available", toolCallId: "c1", output: "sent" }]) }],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await openedAndFailed(session);
    await vi.advanceTimersByTimeAsync(499);
    expect(gateway.routes()).toEqual([MESSAGES]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(1000);
    await vi.advanceTimersByTimeAsync(1500);
    expect(gateway.routes()).toEqual([MESSAGES, THREAD, THREAD, THREAD, events("t4")]);
    await vi.waitFor(() => expect(session.chat.status).toBe("ready"));
    expect(session.chat.lastMessage?.parts[1]).toMatchObject({ state: "output-available" });
  });

  it("Retry sends up to five continuations while the turn stays busy, then stops", async () => {
    vi.useFakeTimers();
    const busy = () => jsonAnswer(409, { error: "busy", code: "worker_claim_live" });
    const gateway = scriptedGateway({ [MESSAGES]: [jsonAnswer(500, {}), busy(), busy(), busy(), busy(), busy(), busy()] });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await openedAndFailed(session);
    const sendTimes: number[] = [];
    const retry = session.retryContinuation();
    for (let t = 0; t <= 25000; t += 250) {
      while (sendTimes.length < gateway.requests.length - 1) sendTimes.push(t);
      await vi.advanceTimersByTimeAsync(250);
    }
    await retry;
    expect(sendTimes).toEqual([0, 1500, 4500, 10500, 20500]);
    expect(gateway.routes().filter((route) => route !== MESSAGES)).toEqual([]);
  });

  it("Retry follows the turn a refusal names", async () => {
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(500, {}), jsonAnswer(409, { error: "busy", code: "turn_running", turnId: "t2" })],
      [events("t2")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, { type: "tool-output-available", toolCallId: "c1", output: "sent" }]) }],
    });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));
    await session.retryContinuation();
    expect(gateway.routes()).toEqual([MESSAGES, MESSAGES, events("t2")]);
    expect(session.chat.status).toBe("ready");
    expect(session.chat.lastMessage?.parts[1]).toMatchObject({ state: "output-available" });
  });
});

describe("following running turns", () => {
  it("follows the live turn right after mounting, without duplicating the user's message", async () => {
    const gateway = scriptedGateway({ [events("t1")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, ...text("t", "Hello")]) }] });
    const session = startSession(gateway, { messages: [userMessage("hi")], liveTurnId: "t1" });
    await vi.waitFor(() => expect(session.chat.messages).toHaveLength(2));
    await vi.waitFor(() => expect(session.chat.status).toBe("ready"));
    expect(plain(session.chat.messages)).toEqual([
      plain(userMessage("hi")),
      { id: "a1", role: "assistant", parts: [{ type: "text", text: "Hello", state: "done" }] },
    ]);
    expect(session.lastRequest).toEqual({ kind: "continuation", sent: true, signedOut: false, turnCutOff: false });
  });

  it.each([
    { turnId: "..", via: "live turn" },
    { turnId: ".", via: "live turn" },
    { turnId: "..", via: "refusal" },
    { turnId: ".", via: "refusal" },
  ])("never follows the turn id $turnId named by a $via", async ({ turnId, via }) => {
    const gateway = scriptedGateway({ [MESSAGES]: [jsonAnswer(409, { error: "busy", code: "turn_running", turnId })] });
    const session = startSession(gateway, {
      messages: [userMessage("mail kim"), approved],
      liveTurnId: via === "live turn" ? turnId : null,
    });

    await vi.waitFor(() => expect(session.chat.error?.message).toBe("the running turn could not be followed"));
    expect(gateway.requests.every((request) => request.method === "POST")).toBe(true);
  });

  it("Retry after a followed answer was lost before its first chunk reads the saved answer and sends nothing", async () => {
    const saved: UIMessage = { id: "a1", role: "assistant", parts: [{ type: "text", text: "Saved answer" }] };
    const gateway = scriptedGateway({
      [events("t1")]: [jsonAnswer(500, { error: "down" })],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: [userMessage("hi"), saved], liveTurn: null })],
    });
    const session = startSession(gateway, { messages: [userMessage("hi")], liveTurnId: "t1" });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));
    expect(runErrorText(session.lastRequest).title).toBe("The response was interrupted.");

    await session.retryContinuation();
    expect(plain(session.chat.messages)).toEqual([plain(userMessage("hi")), plain(saved)]);
    expect(session.chat.error).toBeUndefined();
    expect(gateway.requests.some((request) => request.method === "POST")).toBe(false);
  });

  it("Retry after a followed answer was lost before its first chunk follows the turn again while it runs", async () => {
    const gateway = scriptedGateway({
      [events("t1")]: [
        jsonAnswer(500, { error: "down" }),
        { pieces: eventFrames([{ type: "start", messageId: "a1" }, ...text("t", "Hello")]) },
      ],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: [userMessage("hi")], liveTurn: { turnId: "t1" } })],
    });
    const session = startSession(gateway, { messages: [userMessage("hi")], liveTurnId: "t1" });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));

    await session.retryContinuation();
    await vi.waitFor(() => expect(session.chat.messages).toHaveLength(2));
    expect(plain(session.chat.messages[1]!)).toEqual({
      id: "a1",
      role: "assistant",
      parts: [{ type: "text", text: "Hello", state: "done" }],
    });
  });

  it("asks approvals to stop retrying once the view is gone", async () => {
    vi.useFakeTimers();
    const gateway = scriptedGateway({ "POST /chat/threads/th/approvals/ap1": [jsonAnswer(409, { code: "approval_not_ready" }), jsonAnswer(200, {})] });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), awaitingApproval] });
    const decision = session.resolveApproval("ap1", true).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(0);
    session.unmount();
    await vi.advanceTimersByTimeAsync(250);
    expect(await decision).toBe("approval retry stopped");
    expect(gateway.requests).toHaveLength(1);
  });
});

describe("Stop", () => {
  const STOP = "POST /chat/threads/th/turns/t7/stop";
  const turnStatus = { type: "data-turn-status", data: { turnId: "t7", status: "running" }, transient: true };
  const runningCall = [
    { type: "start", messageId: "a1" },
    { type: "tool-input-start", toolCallId: "c1", toolName: "jira_search" },
    { type: "tool-input-available", toolCallId: "c1", toolName: "jira_search", input: { q: "x" } },
  ];
  const stoppedCall = { type: "tool-jira_search", toolCallId: "c1", state: "output-error", input: { q: "x" }, errorText: "Stopped before it finished." };
  const stored = [userMessage("hi"), { id: "a1", role: "assistant", parts: [stoppedCall, { type: "text", text: "Saved by the gateway" }] }] as UIMessage[];

  /** An answer the test gives when it chooses. */
  function deferred() {
    let answer!: (response: Response) => void;
    const response = new Promise<Response>((resolve) => (answer = resolve));
    return { route: () => response, answer };
  }

  type Start = (session: ReturnType<typeof startSession>) => Promise<void>;
  const send: Start = (session) => session.chat.sendMessage({ text: "hi" });
  it.each<{ via: string; script: Record<string, Answer[]>; messages: UIMessage[]; start: Start }>([
    {
      via: "a direct answer whose header names the turn",
      script: {
        [MESSAGES]: [
          (request) => {
            const answer = streamAnswer({ pieces: directFrames(runningCall, false), end: "hang" }, request.signal);
            answer.headers.set("X-Orvia-Turn-Id", "t7");
            return answer;
          },
        ],
      },
      messages: [],
      start: send,
    },
    {
      via: "a direct answer whose first status chunk names the turn",
      script: { [MESSAGES]: [{ pieces: directFrames([runningCall[0], turnStatus, ...runningCall.slice(1)], false), end: "hang" }] },
      messages: [],
      start: send,
    },
    {
      via: "a followed turn",
      script: { [events("t7")]: [{ pieces: eventFrames(runningCall, 1, false), end: "hang" }] },
      messages: [userMessage("hi")],
      start: (session) => session.followTurn("t7"),
    },
  ])("Stop on $via shows the running call stopped at once, stops the turn on the gateway and reads what it saved", async ({ script, messages, start }) => {
    const stop = deferred();
    const gateway = scriptedGateway({
      ...script,
      [STOP]: [stop.route],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: stored, liveTurn: null })],
    });
    const session = startSession(gateway, { messages });
    const running = start(session);
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts[0]).toMatchObject({ state: "input-available" }));
    const stopping = session.stop();
    await vi.waitFor(() => expect(gateway.routes()).toContain(STOP));
    await running;
    // Before the gateway answers: no approval card for a call nobody can decide, and the composer is free.
    expect(session.chat.status).toBe("ready");
    expect(plain(session.chat.lastMessage!.parts)).toEqual([stoppedCall]);

    stop.answer(jsonAnswer(200, { ok: true, status: "stopped" }));
    await stopping;
    expect(gateway.routes().slice(-2)).toEqual([STOP, THREAD]);
    expect(plain(session.chat.messages)).toEqual(plain(stored));
    expect(gateway.unexpected).toEqual([]);
  });

  it("Stop before the gateway named the turn stops the turn the thread reports running, then reads what it saved", async () => {
    const gateway = scriptedGateway({
      [MESSAGES]: [
        (request) =>
          new Promise<Response>((_, reject) =>
            request.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
          ),
      ],
      [THREAD]: [
        jsonAnswer(200, { thread: { id: "th" }, messages: [userMessage("hi")], liveTurn: { turnId: "t7" } }),
        jsonAnswer(200, { thread: { id: "th" }, messages: stored, liveTurn: null }),
      ],
      [STOP]: [jsonAnswer(200, { ok: true, status: "stopped" })],
    });
    const session = startSession(gateway);
    const sending = session.chat.sendMessage({ text: "hi" });
    await vi.waitFor(() => expect(gateway.routes()).toEqual([MESSAGES]));
    await session.stop();
    await sending;
    expect(gateway.routes()).toEqual([MESSAGES, THREAD, STOP, THREAD]);
    expect(plain(session.chat.messages)).toEqual(plain(stored));
    expect(gateway.unexpected).toEqual([]);
  });

  it("a message sent while the stop is still on its way waits for it", async () => {
    const stop = deferred();
    const gateway = scriptedGateway({
      [MESSAGES]: [{ pieces: directFrames([runningCall[0], turnStatus, ...runningCall.slice(1)], false), end: "hang" }, answerStream("a2", "Next answer")],
      [STOP]: [stop.route],
    });
    const session = startSession(gateway);
    void session.chat.sendMessage({ text: "hi" });
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts[0]).toMatchObject({ state: "input-available" }));
    const stopping = session.stop();
    await vi.waitFor(() => expect(gateway.routes()).toContain(STOP));
    const next = session.chat.sendMessage({ text: "next" });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(gateway.routes()).toEqual([MESSAGES, STOP]);

    stop.answer(jsonAnswer(200, { ok: true, status: "stopped" }));
    await Promise.all([stopping, next]);
    expect(gateway.routes()).toEqual([MESSAGES, STOP, MESSAGES]);
    expect(session.chat.lastMessage?.parts.at(-1)).toMatchObject({ text: "Next answer" });
  });
});

describe("opening a thread left between a decision and its continuation", () => {
  const answered: UIMessage = {
    ...asking,
    parts: [asking.parts[0]!, { type: "tool-ask_human", toolCallId: "q1", state: "output-available", input: {}, output: { status: "answered", answer: "Monday" } }],
  };
  it.each([
    { left: "an approved call", last: approved, reply: { type: "tool-output-available", toolCallId: "c1", output: "sent" } },
    { left: "an answered question", last: answered, reply: { type: "start-step" } },
  ])("sends the continuation for $left once, however often the view mounts", async ({ last, reply }) => {
    const gateway = scriptedGateway({ [MESSAGES]: [{ pieces: directFrames([{ type: "start", messageId: "a1" }, reply, ...text("t", "Done.")]) }] });
    const session = startSession(gateway, { messages: [userMessage("go"), last] });
    // React's development mode mounts, unmounts and mounts again.
    session.unmount();
    session.mount();
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts.at(-1)).toMatchObject({ text: "Done.", state: "done" }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(gateway.routes()).toEqual([MESSAGES]);
    expect(gateway.requests[0]!.body).toEqual({ continuation: true, timeZone: "Europe/Berlin" });
    expect(session.chat.messages.map((message) => message.id)).toEqual(["u1", "a1"]);
  });

  it.each([
    { ending: "ends", answer: answerStream("a2", "Okay.") },
    {
      ending: "fails",
      answer: { pieces: directFrames([{ type: "start", messageId: "a2" }, ...text("t", "Okay."), { type: "error", errorText: "It failed." }]) },
    },
  ])("a user message sent past a question nobody answered reads the thread back when its answer $ending", async ({ answer }) => {
    const settled = [
      userMessage("book"),
      { ...asking, parts: [asking.parts[0]!, { type: "tool-ask_human", toolCallId: "q1", state: "output-error", input: {}, errorText: "Not answered: a newer message was sent." }] },
      userMessage("never mind", "u2"),
      { id: "a2", role: "assistant", parts: [{ type: "text", text: "Okay.", state: "done" }] },
    ] as UIMessage[];
    const gateway = scriptedGateway({
      [MESSAGES]: [answer],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: settled, liveTurn: null })],
    });
    const session = startSession(gateway, { messages: [userMessage("book"), asking] });
    await session.chat.sendMessage({ text: "never mind", messageId: undefined });
    await vi.waitFor(() => expect(gateway.routes()).toEqual([MESSAGES, THREAD]));
    await vi.waitFor(() => expect(plain(session.chat.messages)).toEqual(plain(settled)));
  });
});

it("a user message sent after an answer that still shows an older passed-over question reads the thread back", async () => {
  const passed = { ...asking, parts: [asking.parts[0]!, { type: "tool-ask_human", toolCallId: "q1", state: "output-error", input: {}, errorText: "Not answered: a newer message was sent." }] };
  const later = [userMessage("never mind", "u2"), { id: "a2", role: "assistant", parts: [{ type: "text", text: "Okay.", state: "done" }] }] as UIMessage[];
  const settled = [userMessage("book"), passed, ...later, userMessage("thanks", "u3"), { id: "a3", role: "assistant", parts: [{ type: "text", text: "Welcome.", state: "done" }] }] as UIMessage[];
  const gateway = scriptedGateway({
    [MESSAGES]: [answerStream("a3", "Welcome.")],
    [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: settled, liveTurn: null })],
  });
  const session = startSession(gateway, { messages: [userMessage("book"), asking, ...later] });
  await session.chat.sendMessage({ text: "thanks" });
  await vi.waitFor(() => expect(plain(session.chat.messages)).toEqual(plain(settled)));
});

describe("the message a follow or retry writes to", () => {
  // An older answer whose decided call never got its result: the SDK, left to choose, writes there.
  const stale: UIMessage = {
    id: "a0",
    role: "assistant",
    parts: [
      { type: "step-start" },
      { type: "tool-send_mail", toolCallId: "c0", state: "approval-responded", input: {}, approval: { id: "ap0", approved: true } },
      { type: "text", text: "Old answer", state: "done" },
    ],
  };
  const answeredQuestion: UIMessage = {
    id: "a1",
    role: "assistant",
    parts: [{ type: "step-start" }, { type: "tool-ask_human", toolCallId: "q1", state: "output-available", input: {}, output: { status: "answered" } }],
  };

  it("a followed answer after the user's message is a new message, not merged into the older one", async () => {
    const gateway = scriptedGateway({ [events("t1")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, ...text("t", "Hello")]) }] });
    const history = [userMessage("first", "u0"), stale, userMessage("hi")];
    const session = startSession(gateway, { messages: history, liveTurnId: "t1" });
    await vi.waitFor(() => expect(session.chat.messages).toHaveLength(4));
    await vi.waitFor(() => expect(session.chat.status).toBe("ready"));
    expect(plain(session.chat.messages.slice(0, 3))).toEqual(plain(history));
    expect(plain(session.chat.messages[3])).toEqual({ id: "a1", role: "assistant", parts: [{ type: "text", text: "Hello", state: "done" }] });
  });

  it("Retry continues the last answer, not the older one", async () => {
    const gateway = scriptedGateway({
      [MESSAGES]: [jsonAnswer(502, { error: "bad gateway" }), { pieces: directFrames([{ type: "start", messageId: "a1" }, { type: "start-step" }, ...text("t", "Booked.")]) }],
    });
    const history = [userMessage("first", "u0"), stale, userMessage("book"), answeredQuestion];
    const session = startSession(gateway, { messages: history });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));
    await session.retryContinuation();
    expect(gateway.routes()).toEqual([MESSAGES, MESSAGES]);
    expect(plain(session.chat.messages.slice(0, 3))).toEqual(plain(history.slice(0, 3)));
    expect(session.chat.messages).toHaveLength(4);
    expect(session.chat.lastMessage?.parts.at(-1)).toMatchObject({ text: "Booked.", state: "done" });
  });
});

describe("a turn whose stream is cut off", () => {
  const turnStatus = (turnId: string) => ({ type: "data-turn-status", data: { turnId, status: "running" }, transient: true });
  const textOf = (message: UIMessage | undefined) =>
    message?.parts.map((part) => (part.type === "text" ? part.text : "")).join("");

  it.each([
    { when: "at once", refused: [] },
    { when: "once the gateway is back from a restart", refused: [new TypeError("Failed to fetch"), jsonAnswer(502, { error: "down" })] },
  ])("a user turn is followed from the last event the direct answer carried, into the same message, $when", async ({ refused }) => {
    const rest = { pieces: eventFrames([{ type: "text-delta", id: "t", delta: "lo" }, { type: "text-end", id: "t" }, { type: "finish" }], 5) };
    const gateway = scriptedGateway({
      [MESSAGES]: [{ pieces: directFrames([{ type: "start", messageId: "a1" }, turnStatus("t5"), { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Hel" }], false, 1) }],
      [events("t5")]: [...refused, rest],
    });
    const session = startSession(gateway);
    await session.chat.sendMessage({ text: "hi" });
    expect(gateway.routes()).toEqual([MESSAGES, ...[...refused, rest].map(() => events("t5") + "?after=4")]);
    expect(session.chat.status).toBe("ready");
    expect(session.chat.messages.map((message) => message.id)).toEqual([expect.any(String), "a1"]);
    expect(plain(session.chat.lastMessage!.parts)).toEqual([{ type: "text", text: "Hello", state: "done" }]);
  });

  it.each([
    { reads: "at once", failedReads: [] },
    { reads: "once the gateway answers again", failedReads: [jsonAnswer(502, { error: "down" }), new TypeError("Failed to fetch")] },
  ])("a turn the gateway lost part of when it stopped shows what the gateway kept, under the error, read $reads", async ({ failedReads }) => {
    const kept = [userMessage("hi"), { id: "a1", role: "assistant", parts: [{ type: "text", text: "Hel", state: "done" }] }] as UIMessage[];
    const gateway = scriptedGateway({
      [MESSAGES]: [
        {
          pieces: directFrames(
            [
              { type: "start", messageId: "a1" },
              turnStatus("t5"),
              { type: "text-start", id: "t" },
              { type: "text-delta", id: "t", delta: "Hello, never stored" },
              { type: "error", errorText: "The gateway stopped before this turn finished." },
            ],
            false,
          ),
        },
      ],
      [THREAD]: [...failedReads, jsonAnswer(200, { thread: { id: "th" }, messages: kept, liveTurn: null })],
    });
    const session = startSession(gateway);
    await session.chat.sendMessage({ text: "hi" });
    await vi.waitFor(() => expect(textOf(session.chat.lastMessage)).toBe("Hel"), { timeout: 3000 });
    expect(gateway.routes()).toEqual([MESSAGES, ...[...failedReads, kept].map(() => THREAD)]);
    expect(session.chat.status).toBe("error");
    expect(gateway.unexpected).toEqual([]);
  });

  it("Retry after a cut-off continuation whose turn still runs shows the turn's text once", async () => {
    const continued = [
      { type: "start", messageId: "a1" },
      turnStatus("t6"),
      { type: "tool-output-available", toolCallId: "c1", output: "sent" },
      { type: "start-step" },
      { type: "text-start", id: "t" },
      { type: "text-delta", id: "t", delta: "Sent " },
    ];
    const rest = [{ type: "text-delta", id: "t", delta: "to Kim." }, { type: "text-end", id: "t" }, { type: "finish" }];
    const gateway = scriptedGateway({
      [MESSAGES]: [{ pieces: directFrames(continued, false, 1) }, jsonAnswer(409, { error: "busy", code: "turn_running", turnId: "t6" })],
      // The cut-off answer's own follow is refused on every attempt it makes.
      [events("t6")]: [
        ...[0, ...FOLLOW_RECONNECT_DELAYS_MS].map(() => jsonAnswer(503, { error: "down" })),
        { pieces: eventFrames([...continued, ...rest], 1) },
      ],
      [THREAD]: [jsonAnswer(200, { thread: { id: "th" }, messages: [userMessage("mail kim"), approved], liveTurn: { turnId: "t6" } })],
    });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const session = startSession(gateway, { messages: [userMessage("mail kim"), approved] });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"), { timeout: 20000, interval: 250 });
    vi.useRealTimers();
    expect(textOf(session.chat.lastMessage)).toBe("Sent ");
    expect(runErrorText(session.lastRequest).title).toBe("The response was interrupted.");

    await session.retryContinuation();
    await vi.waitFor(() => expect(session.chat.status).toBe("ready"));
    expect(textOf(session.chat.lastMessage)).toBe("Sent to Kim.");
    expect(session.chat.lastMessage?.parts[1]).toMatchObject({ state: "output-available", output: "sent" });
  });
});
