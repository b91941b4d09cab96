import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { liveTail, replaceLiveTail, tailShape } from "./useTurnRuntime";

const thread = (roles: string) =>
  [...roles].map((role, index) => ({ id: String(index), role: role === "u" ? "user" : "assistant", parts: [] }) as UIMessage);
const ids = (messages: UIMessage[]) => messages.map((message) => message.id).join("");

describe("liveTail", () => {
  it.each([
    ["", ""],
    ["u", "0"],
    ["ua", "01"],
    ["uaua", "23"],
    ["uauaa", "234"],
    ["uau", "2"],
    ["aa", "01"],
  ])("of %j is the messages %j", (roles, expected) => {
    expect(ids(liveTail(thread(roles)))).toBe(expected);
  });
});

describe("replaceLiveTail", () => {
  const [question, answer, followUp, latest] = thread("uaua");
  const longer = { ...latest!, parts: [{ type: "text", text: "where it stands" }] } as UIMessage;

  it("keeps the chat's own version of a message the runtime hands back a stale copy of", () => {
    const written = replaceLiveTail([question!, answer!, followUp!, longer], [followUp!, latest!]);
    expect(written).toEqual([question, answer, followUp, longer]);
    expect(written[3]).toBe(longer);
  });

  it("drops what the runtime drops and adds what it adds, leaving settled messages alone", () => {
    const added = { id: "new", role: "user", parts: [] } as UIMessage;
    expect(ids(replaceLiveTail([question!, answer!, followUp!, longer], [added]))).toBe("01new");
    expect(ids(replaceLiveTail([question!, answer!, followUp!, longer], (tail) => tail.slice(0, 1)))).toBe("012");
  });
});

describe("tailShape", () => {
  const answer = (...parts: object[]) => ({ id: "a", role: "assistant", parts }) as UIMessage;
  const question = { id: "q", role: "user", parts: [{ type: "text", text: "Hi" }] } as UIMessage;
  const streaming = answer({ type: "text", text: "Hel", state: "streaming" });

  it("stays the same while text streams into a part", () => {
    expect(tailShape([question, answer({ type: "text", text: "Hello there", state: "streaming" })])).toBe(
      tailShape([question, streaming]),
    );
  });

  it.each([
    ["the part finishes", [question, answer({ type: "text", text: "Hello", state: "done" })]],
    ["a part is added", [question, answer({ type: "text", text: "Hel", state: "streaming" }, { type: "step-start" })]],
    [
      "a call waits for a decision",
      [question, answer({ type: "text", text: "Hel", state: "streaming" }, { type: "tool-x", toolCallId: "c", state: "approval-requested" })],
    ],
    ["the answer is replaced", [question, { ...streaming, id: "b" }]],
    ["the answer goes", [question]],
  ])("changes when %s", (_name, tail) => {
    expect(tailShape(tail)).not.toBe(tailShape([question, streaming]));
  });
});
