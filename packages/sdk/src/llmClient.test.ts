import { describe, expect, it } from "vitest";
import { GatewayAuthError, LlmUnavailableError } from "./errors";
import { createLlmClient, type CompletionRequest } from "./llmClient";
import { fakeFetch, json, text } from "./testing/fakeFetch";

const request: CompletionRequest = {
  system: "Be brief.",
  messages: [{ role: "user", content: "Summarise" }],
  maxTokens: 200,
  jsonSchema: { type: "object" },
};

function setup(reply: Parameters<typeof fakeFetch>[0], token: string | null = "tok", appId?: string) {
  const fake = fakeFetch(reply);
  const llm = createLlmClient({
    gatewayBaseUrl: "https://gw.example",
    auth: { getToken: () => token },
    ...(appId === undefined ? {} : { appId }),
    fetchImpl: fake.fetchImpl,
  });
  return { llm, calls: fake.calls };
}

describe("createLlmClient", () => {
  it("posts the request as is and returns the answer unchanged", async () => {
    const answer = { content: { summary: "s" }, model: "m-1", usage: { inputTokens: 5, outputTokens: 2 } };
    const { llm, calls } = setup(json(200, answer), "tok", "expenses");
    await expect(llm.complete(request)).resolves.toEqual(answer);
    expect(calls).toEqual([
      expect.objectContaining({
        url: "https://gw.example/api/llm/messages",
        method: "POST",
        body: JSON.stringify(request),
        headers: { "Content-Type": "application/json", Authorization: "Bearer tok", "X-Orvia-App": "expenses" },
      }),
    ]);
  });

  it("sends neither a token nor an app header it does not have, and never a session id", async () => {
    const { llm, calls } = setup(json(200, {}), null);
    await llm.complete(request);
    expect(calls[0]!.headers).toEqual({ "Content-Type": "application/json" });
  });

  it.each([
    { response: json(401, { error: "expired" }), type: GatewayAuthError, message: "unauthorized" },
    { response: text(503, "no backend"), type: LlmUnavailableError, message: "llm unavailable" },
    { response: json(400, { error: "model x is not allowed" }), type: Error, message: "model x is not allowed" },
    { response: text(500, "oops"), type: Error, message: "gateway error: 500" },
  ])("status $response.status fails with $message", async ({ response, type, message }) => {
    const error = await setup(response).llm.complete(request).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(type);
    expect((error as Error).message).toBe(message);
  });
});
