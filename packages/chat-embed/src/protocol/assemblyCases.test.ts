import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import shared from "../../../../tests/cases/message-assembly.json";
import { directFrames, eventFrames } from "../testing/fakeGateway";
import { plain, scriptedGateway, startSession, userMessage } from "../testing/turnHarness";

// The gateway's assembly runs the same file, so the message it stores is the one shown here.
interface AssemblyCase {
  name: string;
  start?: UIMessage;
  chunks: unknown[];
  message: UIMessage;
  fault?: { chunk: number; error: string };
  error?: string;
}

const cases = (shared as unknown as { cases: AssemblyCase[] }).cases;

const MESSAGES = "POST /chat/threads/th/messages";
const EVENTS = "GET /chat/threads/th/turns/t1/events";

type Path = "direct" | "followed";

/** Runs `chunks` as the answer to the user's message, or to a continuation of `start`, through `path`. */
async function assemble(path: Path, start: UIMessage | undefined, chunks: unknown[]) {
  const gateway = scriptedGateway(
    path === "direct"
      ? { [MESSAGES]: [{ pieces: directFrames(chunks) }] }
      : { [EVENTS]: [{ pieces: eventFrames(chunks), end: "hang" }] },
  );
  const history = [userMessage("go")];
  if (start) history.push(structuredClone(start));
  const session = startSession(gateway, { messages: history });
  if (path === "followed") await session.followTurn("t1");
  else if (start) await session.chat.sendMessage();
  else await session.chat.regenerate();
  expect(gateway.unexpected).toEqual([]);
  const messages = session.chat.messages;
  expect(messages).toHaveLength(history.length + (start ? 0 : 1));
  return { chat: session.chat, last: plain(messages[messages.length - 1]!) };
}

describe.each<Path>(["direct", "followed"])("shared assembly cases through the %s path", (path) => {
  it.each(cases)("$name", async ({ start, chunks, message, fault, error }) => {
    const { chat, last } = await assemble(path, start, chunks);
    if (fault && path === "direct") {
      expect(chat.status).toBe("error");
      expect(chat.error?.message).toContain(fault.error);
      const before = await assemble(path, start, chunks.slice(0, fault.chunk));
      expect(before.chat.status).toBe("ready");
      expect(last).toEqual(before.last);
      return;
    }
    expect(chat.status).toBe(error === undefined ? "ready" : "error");
    if (error !== undefined) expect(chat.error?.message).toBe(error);
    expect(last).toEqual(message);
  });
});
