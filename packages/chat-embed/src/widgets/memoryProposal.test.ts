import { afterEach, describe, expect, it } from "vitest";
import { tool } from "../transcript/messageFixtures";
import { memoryIdempotencyKey, memoryProposal, rememberMemoryState, rememberedMemoryState } from "./memoryProposal";
import { readToolResult } from "./toolResult";

afterEach(() => sessionStorage.clear());

describe("readToolResult", () => {
  it.each<[string, unknown, unknown]>([
    ["an object", { proposal: { text: "a" } }, { proposal: { text: "a" } }],
    ["JSON text", '{"proposal":{"text":"a"}}', { proposal: { text: "a" } }],
    ["content items joined", { content: [{ text: '{"proposal":' }, { text: '{"text":"a"}}' }] }, { proposal: { text: "a" } }],
    ["text that is not JSON", "saved", undefined],
    ["a number", 3, undefined],
  ])("%s", (_name, output, expected) => {
    expect(readToolResult(output)).toEqual(expected);
  });
});

describe("memoryProposal", () => {
  it.each<[string, Record<string, unknown>, unknown]>([
    ["the trimmed argument while the call runs", { input: { text: "  Likes tea " } }, { state: "pending", text: "Likes tea" }],
    [
      "the result's proposal once it has one",
      { state: "output-available", input: { text: "x" }, output: '{"proposal":{"text":" Likes tea ","sourceThreadId":"t9"}}' },
      { state: "ready", text: "Likes tea", sourceThreadId: "t9" },
    ],
    ["nothing when the gateway gave no text", { state: "output-available", output: { proposal: { text: " " } } }, null],
  ])("%s", (_name, fields, expected) => {
    expect(memoryProposal(tool("propose_personal_memory", "c1", fields))).toEqual(expected);
  });
});

describe("memoryIdempotencyKey", () => {
  it("keeps a plain message id and digests the call id", async () => {
    // SHA-256("abc") in unpadded base64url.
    expect(await memoryIdempotencyKey("msg_1-A", "abc")).toBe("proposal:msg_1-A:ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
  });

  it("digests a message id that is not plain", async () => {
    expect(await memoryIdempotencyKey("a b", "abc")).toMatch(/^proposal:[A-Za-z0-9_-]{43}:ungWv48B/);
    expect(await memoryIdempotencyKey("x".repeat(65), "abc")).not.toContain("x".repeat(65));
  });
});

describe("remembered card state", () => {
  it("keeps agent and personal cards apart under their own keys", () => {
    rememberMemoryState("personal", "t1", "c1", "dismissed");
    expect(sessionStorage.getItem("personal:orvia:memory-card:t1:c1")).toBe("dismissed");
    expect(rememberedMemoryState("agent", "t1", "c1")).toBeNull();
    rememberMemoryState("agent", "t1", "c1", "saved");
    expect(sessionStorage.getItem("orvia:memory-card:t1:c1")).toBe("saved");
    expect(rememberedMemoryState("personal", "t1", "c1")).toBe("dismissed");
  });
});
