import type { UIMessage } from "ai";
import { describe, expect, it, vi } from "vitest";
import type { PendingInteraction, ThreadDetail } from "../client/records";
import { directFrames, jsonAnswer } from "../testing/fakeGateway";
import { scriptedGateway, startSession, userMessage } from "../testing/turnHarness";
import { questionBinding, storedAnswer } from "./questionBinding";

const INTERACTION = "0f8e9a52-3c1d-4b7a-9e21-5d6c7b8a9f01";
const ARGS = { question: "Which day?", answerType: "choice", options: [{ value: "mon", label: "Monday" }] };

const question = (state: "input-available" | "output-available", output?: unknown, input: unknown = ARGS) =>
  ({ type: "tool-ask_human", toolCallId: "q1", state, input, ...(output === undefined ? {} : { output }) }) as UIMessage["parts"][number];

const asking: UIMessage = { id: "a1", role: "assistant", parts: [{ type: "step-start" }, question("input-available")] };
const pending = (overrides: Partial<PendingInteraction> = {}): PendingInteraction => ({
  kind: "question",
  status: "pending",
  threadId: "th",
  messageId: "a1",
  callId: "q1",
  // the gateway's key order differs from the view's
  input: { options: [{ label: "Monday", value: "mon" }], answerType: "choice", question: "Which day?" },
  interactionId: INTERACTION,
  ...overrides,
});
const detail = (messages: UIMessage[], pendingInteractions?: PendingInteraction[]): ThreadDetail => ({
  thread: { id: "th" },
  messages,
  ...(pendingInteractions ? { pendingInteractions } : {}),
});

describe("question binding", () => {
  it.each([
    { name: "no pending list: answers go unbound", thread: detail([userMessage("q"), asking]), binding: {} },
    { name: "the one matching interaction", thread: detail([userMessage("q"), asking], [pending(), pending({ callId: "q2" })]), binding: { interactionId: INTERACTION, messageId: "a1" } },
    { name: "an empty pending list", thread: detail([userMessage("q"), asking], []), binding: null },
    { name: "the message is no longer last", thread: detail([asking, userMessage("later")], [pending()]), binding: null },
    { name: "the message is gone", thread: detail([userMessage("q")], [pending()]), binding: null },
    { name: "two parts with the call id", thread: detail([userMessage("q"), { ...asking, parts: [...asking.parts, question("input-available")] }], [pending()]), binding: null },
    { name: "other arguments", thread: detail([userMessage("q"), asking], [pending({ input: { ...ARGS, question: "Which week?" } })]), binding: null },
    { name: "an interaction id that is not a UUID", thread: detail([userMessage("q"), asking], [pending({ interactionId: "i-1" })]), binding: null },
    { name: "already answered", thread: detail([userMessage("q"), asking], [pending({ status: "answered" })]), binding: null },
    { name: "two matching interactions", thread: detail([userMessage("q"), asking], [pending(), pending()]), binding: null },
  ])("$name", ({ thread, binding }) => {
    expect(questionBinding(thread, "th", "a1", "q1", ARGS)).toEqual(binding);
  });
});

describe("stored answer", () => {
  const answered: UIMessage = { ...asking, parts: [{ type: "step-start" }, question("output-available", { status: "answered", answer: "mon" })] };

  it.each([
    { name: "the named message's answer", messageId: "a1", messages: [userMessage("q"), answered], result: { answer: "mon", messageId: "a1", isLastMessage: true } },
    { name: "the last message when none is named", messageId: undefined, messages: [userMessage("q"), answered], result: { answer: "mon", messageId: "a1", isLastMessage: true } },
    { name: "an answer in an earlier message", messageId: "a1", messages: [answered, userMessage("next", "u2")], result: { answer: "mon", messageId: "a1", isLastMessage: false } },
    { name: "a question not answered", messageId: "a1", messages: [asking], result: null },
    { name: "an unanswered result", messageId: "a1", messages: [{ ...asking, parts: [question("output-available", { status: "unanswered", note: "skip" })] }], result: null },
    { name: "other arguments", messageId: "a1", messages: [{ ...asking, parts: [question("output-available", { status: "answered", answer: "x" }, { question: "?" })] }], result: null },
  ])("$name", ({ messageId, messages, result }) => {
    expect(storedAnswer(detail(messages), messageId, "q1", ARGS)).toEqual(result);
  });

  it("is fresh until the question has started a continuation in this view", async () => {
    const thread = () => jsonAnswer(200, { thread: { id: "th" }, messages: [userMessage("q"), answered] });
    const gateway = scriptedGateway({
      "GET /chat/threads/th": [thread(), thread(), thread()],
      "POST /chat/threads/th/messages": [
        jsonAnswer(500, {}),
        { pieces: directFrames([{ type: "start", messageId: "a1" }, { type: "start-step" }]) },
      ],
    });
    const session = startSession(gateway, { messages: [userMessage("q"), asking] });
    expect(await session.readStoredAnswer("a1", "q1", ARGS)).toEqual({ answer: "mon", fresh: true });

    await session.chat.addToolOutput({ tool: "ask_human", toolCallId: "q1", output: { status: "answered", answer: "mon" } });
    await vi.waitFor(() => expect(session.chat.status).toBe("error"));
    // the failed continuation released the claim: the stored answer may start one again
    expect(await session.readStoredAnswer("a1", "q1", ARGS)).toEqual({ answer: "mon", fresh: true });

    await session.retryContinuation();
    expect(session.chat.status).toBe("ready");
    expect(await session.readStoredAnswer("a1", "q1", ARGS)).toEqual({ answer: "mon", fresh: false });
  });
});
