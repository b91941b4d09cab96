import type { UIMessage } from "ai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { directFrames, eventFrames, jsonAnswer } from "../testing/fakeGateway";
import { plain, scriptedGateway, startSession, userMessage } from "../testing/turnHarness";
import { runErrorText } from "./runErrorCard";

const MESSAGES = "POST /chat/threads/th/messages";
const THREAD = "GET /chat/threads/th";
const events = (turnId: string) => `GET /chat/threads/th/turns/${turnId}/events`;

afterEach(() => vi.useRealTimers());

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
    expect(session.lastRequest).toEqual({ kind: "text", sent: true, signedOut: false });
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
    await session.chat.sendMessage();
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
    await session.chat.sendMessage();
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
    await session.chat.sendMessage();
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
    await session.chat.sendMessage();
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
    await session.chat.sendMessage();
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
    await session.chat.sendMessage();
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
    expect(session.lastRequest).toEqual({ kind: "continuation", sent: true, signedOut: false });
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
    if (via === "refusal") await session.chat.sendMessage();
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

  it("Stop ends a followed stream here, keeping what arrived and calling nothing", async () => {
    const gateway = scriptedGateway({ [events("t1")]: [{ pieces: eventFrames([{ type: "start", messageId: "a1" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Hel" }], 1, false), end: "hang" }] });
    const session = startSession(gateway, { messages: [userMessage("hi")] });
    const following = session.followTurn("t1");
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts[0]).toMatchObject({ text: "Hel" }));
    await session.stop();
    await following;
    expect(session.chat.status).toBe("ready");
    expect(session.chat.lastMessage?.parts).toMatchObject([{ type: "text", text: "Hel" }]);
    expect(gateway.routes()).toEqual([events("t1")]);
    expect(gateway.requests[0]!.signal?.aborted).toBe(true);
  });

  it("Stop aborts a direct answer without another request", async () => {
    const gateway = scriptedGateway({ [MESSAGES]: [{ pieces: directFrames([{ type: "start", messageId: "a1" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "Hel" }], false), end: "hang" }] });
    const session = startSession(gateway);
    const sending = session.chat.sendMessage({ text: "hi" });
    await vi.waitFor(() => expect(session.chat.lastMessage?.parts[0]).toMatchObject({ text: "Hel" }));
    await session.stop();
    await sending;
    expect(session.chat.status).toBe("ready");
    expect(gateway.routes()).toEqual([MESSAGES]);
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
