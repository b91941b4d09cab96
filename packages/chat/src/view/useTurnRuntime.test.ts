import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { liveTail } from "./useTurnRuntime";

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
