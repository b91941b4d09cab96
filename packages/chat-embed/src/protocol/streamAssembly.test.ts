import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { directFrames, eventFrames } from "../testing/fakeGateway";
import { plain, scriptedGateway, startSession, userMessage } from "../testing/turnHarness";

// How chunks build the message is in the shared cases (assemblyCases.test.ts); these are the stream's ends.

const MESSAGES = "POST /chat/threads/th/messages";
const EVENTS = "GET /chat/threads/th/turns/t1/events";

describe("where a stream ends", () => {
  const opened = [{ type: "start", messageId: "a1" }, { type: "text-start", id: "t" }, { type: "text-delta", id: "t", delta: "ok" }];

  it("a direct answer cut off before [DONE] is an interrupted turn, keeping what arrived", async () => {
    const gateway = scriptedGateway({ [MESSAGES]: [{ pieces: directFrames(opened, false) }] });
    const session = startSession(gateway, { messages: [userMessage("go")] });
    await session.chat.regenerate();
    expect(gateway.unexpected).toEqual([]);
    expect(session.chat.status).toBe("error");
    expect(session.chat.error?.message).toBe("the response stream ended before the turn finished");
    expect(plain(session.chat.messages[1]!.parts)).toEqual([{ type: "text", text: "ok", state: "streaming" }]);
  });
});

describe("which message a stream lands in", () => {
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
