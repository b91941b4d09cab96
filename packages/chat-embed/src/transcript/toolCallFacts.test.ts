import type { ChatStatus, UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { assistant, doneTool, text, tool, waitingTool } from "./messageFixtures";
import { messageStatus, type MessageStatus } from "./messageStatus";
import { threadHasWaitingToolCall, toolCallFact, waitingToolCall, type ToolCallFact } from "./toolCallFacts";
import type { ToolPart } from "./toolParts";

describe("toolCallFact", () => {
  it.each<[string, ToolPart, MessageStatus, ToolCallFact]>([
    ["denied", tool("a_b", "1", { state: "output-denied", approval: { id: "p", approved: false } }), "complete", "rejected"],
    ["rejected while the result is still missing", tool("a_b", "1", { state: "approval-responded", approval: { id: "p", approved: false } }), "running", "rejected"],
    ["error result", tool("a_b", "1", { state: "output-error", errorText: "boom" }), "complete", "failed"],
    ["cut short without result", tool("a_b", "1"), "incomplete", "failed"],
    ["a result survives a failed run", doneTool("a_b", "1"), "incomplete", "complete"],
    ["approval requested", waitingTool("a_b", "1"), "running", "waiting"],
    ["automatic approval does not wait", waitingTool("a_b", "1", {}, { isAutomatic: true }), "running", "running"],
    ["approval cancelled by a stop", waitingTool("a_b", "1", {}, { resolution: "cancelled" }), "complete", "not-run"],
    ["approval expired by a newer message", waitingTool("a_b", "1", {}, { resolution: "expired" }), "complete", "not-run"],
    ["stopped without approval or result: no card to answer", tool("a_b", "1"), "requires-action", "not-run"],
    ["approved, continuing", tool("a_b", "1", { state: "approval-responded", approval: { id: "p", approved: true } }), "running", "running"],
    ["approved but never continued, in a settled message", tool("a_b", "1", { state: "approval-responded", approval: { id: "p", approved: true } }), "complete", "running"],
    ["approved but never continued, run stopped", tool("a_b", "1", { state: "approval-responded", approval: { id: "p", approved: true } }), "requires-action", "running"],
    ["result present", doneTool("a_b", "1"), "running", "complete"],
    ["settled message without result", tool("a_b", "1"), "complete", "complete"],
    ["arguments streaming", tool("a_b", "1", { state: "input-streaming", input: undefined }), "running", "running"],
  ])("%s → %s", (_name, part, status, expected) => {
    expect(toolCallFact(part, status)).toBe(expected);
  });
});

describe("messageStatus", () => {
  const paused = assistant([text("x"), tool("a_b", "1")]);
  const finished = assistant([doneTool("a_b", "1"), text("x")]);
  const user: UIMessage = { id: "u", role: "user", parts: [text("hi")] };
  it.each<[string, UIMessage, boolean, ChatStatus, boolean, MessageStatus]>([
    ["not last", paused, false, "streaming", true, "complete"],
    ["user message", user, true, "streaming", false, "complete"],
    ["failed request", finished, true, "ready", true, "incomplete"],
    ["chat error", finished, true, "error", false, "incomplete"],
    ["submitted", finished, true, "submitted", false, "running"],
    ["streaming", paused, true, "streaming", false, "running"],
    ["stopped with a call lacking its result", paused, true, "ready", false, "requires-action"],
    ["approved call waiting for its continuation", assistant([tool("a_b", "1", { state: "approval-responded", approval: { id: "p", approved: true } })]), true, "ready", false, "complete"],
    ["approval closed by the gateway", assistant([waitingTool("a_b", "1", {}, { resolution: "cancelled" })]), true, "ready", false, "complete"],
    ["finished", finished, true, "ready", false, "complete"],
  ])("%s → %s", (_name, message, isLast, chatStatus, failed, expected) => {
    expect(messageStatus(message, { isLast, chatStatus, failed })).toBe(expected);
  });
});

describe("waitingToolCall", () => {
  it("finds a call waiting on its approval card anywhere in the thread, and nothing else", () => {
    const earlier = assistant([waitingTool("jira_create", "w")], "m1");
    const last = assistant([tool("a_b", "s")], "m2");
    expect(waitingToolCall([earlier, last])?.part.toolCallId).toBe("w");
    expect(threadHasWaitingToolCall([last])).toBe(false);
    // A stopped call, or a question without its card, leaves the composer to the user.
    expect(threadHasWaitingToolCall([last], "requires-action")).toBe(false);
    expect(threadHasWaitingToolCall([assistant([tool("ask_human", "q")])], "requires-action")).toBe(false);
    expect(threadHasWaitingToolCall([assistant([waitingTool("a_b", "x", {}, { resolution: "expired" })])], "complete")).toBe(false);
    expect(threadHasWaitingToolCall([assistant([doneTool("a_b", "d")])], "requires-action")).toBe(false);
  });
});
