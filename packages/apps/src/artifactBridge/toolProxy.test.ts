import { describe, expect, it, vi } from "vitest";
import type { CompletionRequest } from "@orvia-studio/sdk";
import { createToolProxy } from "./toolProxy";

describe("artifact tool proxy", () => {
  it.each([
    [{}, { messages: [{ role: "user", content: "Sum up" }] }],
    [{ system: "Be brief", maxTokens: 40 }, { messages: [{ role: "user", content: "Sum up" }], system: "Be brief", maxTokens: 40 }],
  ])("completes %j as one user message", async (options, body) => {
    const complete = vi.fn(async (_: CompletionRequest) => ({ content: "Done.", model: "m", usage: { inputTokens: 1, outputTokens: 1 } }));
    const proxy = createToolProxy({ invokeTool: vi.fn() }, { complete });
    await expect(proxy.complete("Sum up", options)).resolves.toBe("Done.");
    expect(complete.mock.calls[0]![0]).toEqual(body);
  });

  it("calls the gateway tool with its arguments", async () => {
    const invokeTool = vi.fn(async () => ({ rows: 1 }));
    const proxy = createToolProxy({ invokeTool }, { complete: vi.fn() });
    await expect(proxy.callTool("jira_get_issue", { key: "ORV-1" })).resolves.toEqual({ rows: 1 });
    expect(invokeTool).toHaveBeenCalledWith("jira_get_issue", { key: "ORV-1" });
  });
});
