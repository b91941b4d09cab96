import { GatewayAuthError, GatewayRequestError } from "@orvia-studio/sdk";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeGateway, jsonAnswer, type Route } from "../testing/fakeGateway";
import { createChatClient, type ChatClient } from "./chatClient";
import { ApprovalNotReadyError, ApprovalRetryStoppedError, DocumentGoneError } from "./errors";
import { effectiveDefaultModel } from "./records";

const BASE = "https://gw.example/";

function setup(route: Route = () => jsonAnswer(200, {}), token: string | null = "tok") {
  const gateway = fakeGateway(route);
  const client = createChatClient({
    gatewayBaseUrl: BASE,
    getToken: () => token,
    fetchImpl: gateway.fetchImpl,
    sessionId: () => "session-1",
  });
  return { client, requests: gateway.requests };
}

afterEach(() => vi.useRealTimers());

describe("requests", () => {
  const cases: Array<{
    name: string;
    call: (client: ChatClient) => Promise<unknown>;
    answer?: unknown;
    method: string;
    path: string;
    body?: unknown;
    result?: unknown;
  }> = [
    { name: "listThreads", call: (c) => c.listThreads(), answer: { threads: [{ id: "t" }] }, method: "GET", path: "/chat/threads", result: [{ id: "t" }] },
    { name: "listThreads without agents", call: (c) => c.listThreads({ excludeWorkspaceAgents: true }), answer: {}, method: "GET", path: "/chat/threads?excludeWorkspaceAgents=1", result: [] },
    { name: "createThread", call: (c) => c.createThread(), answer: { thread: { id: "t" } }, method: "POST", path: "/chat/threads", body: {}, result: { id: "t" } },
    { name: "createThread with mode", call: (c) => c.createThread("reads"), answer: { thread: { id: "t" } }, method: "POST", path: "/chat/threads", body: { approvalMode: "reads" } },
    { name: "setThreadApprovalMode", call: (c) => c.setThreadApprovalMode("t/1", "all"), answer: { thread: { id: "t/1" } }, method: "PATCH", path: "/chat/threads/t%2F1", body: { approvalMode: "all" } },
    { name: "renameThread", call: (c) => c.renameThread("t", "Plans"), answer: { thread: { id: "t", title: "Plans!" } }, method: "PATCH", path: "/chat/threads/t", body: { title: "Plans" }, result: { id: "t", title: "Plans!" } },
    { name: "savePersonalMemory", call: (c) => c.savePersonalMemory("likes tea", "t", "k1"), method: "POST", path: "/chat/me/memory", body: { text: "likes tea", proposedByModel: true, sourceThreadId: "t", idempotencyKey: "k1" }, result: undefined },
    { name: "savePersonalMemory without a key", call: (c) => c.savePersonalMemory("likes tea", "t"), method: "POST", path: "/chat/me/memory", body: { text: "likes tea", proposedByModel: true, sourceThreadId: "t" }, result: undefined },
    { name: "saveAgentMemory", call: (c) => c.saveAgentMemory("a/1", "ships Tuesdays", "t", "k1"), method: "POST", path: "/chat/agents/a%2F1/memory", body: { text: "ships Tuesdays", proposedByModel: true, sourceThreadId: "t", idempotencyKey: "k1" }, result: undefined },
    { name: "readAgentAccess", call: (c) => c.readAgentAccess("a"), answer: { agent: { id: "a", name: "Release desk" }, role: "editor" }, method: "GET", path: "/chat/agents/a", result: { name: "Release desk", role: "editor" } },
    { name: "readAgentAccess with an unknown role", call: (c) => c.readAgentAccess("a"), answer: { agent: { name: "Release desk" }, role: "admin" }, method: "GET", path: "/chat/agents/a", result: { name: "Release desk", role: "user" } },
    { name: "readAgentAccess without a name", call: (c) => c.readAgentAccess("a"), answer: { agent: { id: "a" }, role: "owner" }, method: "GET", path: "/chat/agents/a", result: null },
    { name: "answerQuestion", call: (c) => c.answerQuestion("t", "call 1", { choice: "a" }, { interactionId: "i", messageId: "m" }), method: "POST", path: "/chat/threads/t/answers/call%201", body: { answer: { choice: "a" }, interactionId: "i", messageId: "m" }, result: { ok: true } },
    { name: "resolveApproval", call: (c) => c.resolveApproval("t", "ap", false, "not now", "foreign_text", { interactionId: "i" }), method: "POST", path: "/chat/threads/t/approvals/ap", body: { approved: false, reason: "not now", acknowledgedReason: "foreign_text", interactionId: "i" }, result: undefined },
    { name: "mintDocumentLink", call: (c) => c.mintDocumentLink("d"), answer: { downloadUrl: "https://files.example/d" }, method: "POST", path: "/api/documents/d/link", result: "https://files.example/d" },
    { name: "mintDocumentViewLink", call: (c) => c.mintDocumentViewLink("d"), answer: { downloadUrl: "https://files.example/d", disposition: "inline", expiresAt: "2026-01-01T00:00:00Z" }, method: "POST", path: "/api/documents/d/link", body: { intent: "view" }, result: { url: "https://files.example/d", disposition: "inline", expiresAt: Date.UTC(2026, 0, 1) } },
    { name: "listTools", call: (c) => c.listTools(), answer: { tools: "nope" }, method: "GET", path: "/chat/tools", result: [] },
    { name: "listToolPermissions", call: (c) => c.listToolPermissions(), answer: { toolPermissions: { a: "allow" } }, method: "GET", path: "/chat/tool-permissions", result: { a: "allow" } },
    { name: "setToolPermission", call: (c) => c.setToolPermission("mail.send", "allow"), answer: { toolPermission: { effect: "allow" } }, method: "PUT", path: "/chat/tool-permissions/mail.send", body: { effect: "allow" }, result: { effect: "allow" } },
    { name: "clearToolPermission", call: (c) => c.clearToolPermission("mail.send"), method: "DELETE", path: "/chat/tool-permissions/mail.send", result: undefined },
    { name: "listConnectorRules", call: (c) => c.listConnectorRules(), answer: { connectorRules: [{ c: 1 }] }, method: "GET", path: "/chat/tool-connector-rules", result: [{ c: 1 }] },
    { name: "setConnectorRule", call: (c) => c.setConnectorRule("mail", "write", "ask"), answer: { connectorRule: { r: 1 } }, method: "PUT", path: "/chat/tool-connector-rules/mail/write", body: { effect: "ask" }, result: { connectorRule: { r: 1 }, clearedToolSettings: [] } },
    { name: "clearConnectorRule", call: (c) => c.clearConnectorRule("mail", "write"), method: "DELETE", path: "/chat/tool-connector-rules/mail/write", result: undefined },
    { name: "listSkills keeps three fields", call: (c) => c.listSkills(), answer: { skills: [{ skillId: "s", name: "n", description: "d", body: "x" }, { name: "no id" }] }, method: "GET", path: "/chat/skills", result: [{ skillId: "s", name: "n", description: "d" }] },
  ];

  it.each(cases)("$name", async ({ call, answer, method, path, body, ...expected }) => {
    const { client, requests } = setup(() => jsonAnswer(200, answer ?? {}));
    const result = await call(client);
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({ method, url: "https://gw.example" + path, body });
    if ("result" in expected) expect(result).toEqual(expected.result);
  });

  it("sends the session id and bearer token, and Content-Type only with a body", async () => {
    let token: string | null = null;
    const gateway = fakeGateway(() => jsonAnswer(200, { threads: [], thread: {} }));
    const client = createChatClient({ gatewayBaseUrl: BASE, getToken: () => token, fetchImpl: gateway.fetchImpl });
    await client.listThreads();
    token = "tok";
    await client.createThread();
    const [read, create] = gateway.requests;
    const sessionId = sessionStorage.getItem("orvia_studio_session_id");
    expect(sessionId).toMatch(/^[0-9a-f-]{36}$/);
    expect(read!.headers).toEqual({ "X-Orvia-Session-Id": sessionId });
    expect(create!.headers).toEqual({
      "X-Orvia-Session-Id": sessionId,
      Authorization: "Bearer tok",
      "Content-Type": "application/json",
    });
  });

  it.each(["", ".", ".."])("refuses the id %j in a path before any request", async (id) => {
    const { client, requests } = setup();
    await expect(client.getThread(id)).rejects.toThrow(/invalid path segment/);
    await expect(client.resolveApproval("t", id, true)).rejects.toThrow(/invalid path segment/);
    await expect(client.mintDocumentLink(id)).rejects.toThrow(/invalid path segment/);
    expect(requests).toHaveLength(0);
  });
});

describe("answer rule", () => {
  it.each([
    { status: 401, body: { error: "expired" }, error: GatewayAuthError, message: "unauthorized" },
    { status: 403, body: { error: "not yours" }, error: GatewayRequestError, message: "not yours" },
    { status: 500, body: "<html>", error: GatewayRequestError, message: "chat error: 500" },
    { status: 404, body: { error: "" }, error: GatewayRequestError, message: "chat error: 404" },
  ])("$status answer → $message", async ({ status, body, error, message }) => {
    const { client } = setup(() =>
      typeof body === "string" ? new Response(body, { status }) : jsonAnswer(status, body),
    );
    const failure = client.listThreads();
    await expect(failure).rejects.toBeInstanceOf(error);
    await expect(failure).rejects.toThrow(message);
  });

  it("a chat 401 is also the SDK's GatewayAuthError", async () => {
    const { client } = setup(() => jsonAnswer(401, {}));
    await expect(client.listModels()).rejects.toBeInstanceOf(GatewayAuthError);
  });

  it("answerQuestion reports refusals as values and 401 as an error", async () => {
    const { client } = setup(() => jsonAnswer(400, { error: "bad answer", reason: "too long", code: 7 }));
    expect(await client.answerQuestion("t", "c", "x")).toEqual({ ok: false, status: 400, error: "bad answer", reason: "too long" });
    const signedOut = setup(() => jsonAnswer(401, {}));
    await expect(signedOut.client.answerQuestion("t", "c", "x")).rejects.toBeInstanceOf(GatewayAuthError);
    const bare = setup(() => new Response("", { status: 409 }));
    expect(await bare.client.answerQuestion("t", "c", "x")).toEqual({ ok: false, status: 409, error: "chat error: 409" });
  });
});

describe("thread read", () => {
  beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => {}));

  it("drops malformed parts and turn-status parts, keeping the rest of the message", async () => {
    const message = {
      id: "m1",
      role: "assistant",
      metadata: { model: "x" },
      parts: [null, { text: "no type" }, { type: "text", text: "hi", state: "done" }, { type: "data-turn-status", data: {} }, 5],
    };
    const { client } = setup(() => jsonAnswer(200, { thread: { id: "t" }, messages: [message] }));
    const detail = await client.getThread("t");
    expect(detail.messages).toEqual([
      { id: "m1", role: "assistant", metadata: { model: "x" }, parts: [{ type: "text", text: "hi", state: "done" }] },
    ]);
    expect(console.warn).toHaveBeenCalledWith("toUIMessages: skipping malformed part");
  });

  it.each([
    { answer: {}, expected: {} },
    { answer: { pendingInteractions: [] }, expected: { pendingInteractions: [] } },
    { answer: { pendingInteractions: "junk" }, expected: { pendingInteractions: [] } },
    { answer: { liveTurn: null }, expected: { liveTurn: null } },
    { answer: { liveTurn: { turnId: "turn-1" } }, expected: { liveTurn: { turnId: "turn-1" } } },
    { answer: { liveTurn: { turnId: "" } }, expected: { liveTurn: null } },
  ])("optional fields of $answer", async ({ answer, expected }) => {
    const { client } = setup(() => jsonAnswer(200, { thread: { id: "t" }, messages: [], ...answer }));
    expect(await client.getThread("t")).toStrictEqual({ thread: { id: "t" }, messages: [], ...expected });
  });
});

describe("models", () => {
  it.each([
    { answer: { models: [{ id: "a" }, { id: "b" }], default: "b" }, marked: ["b"], effective: "b" },
    { answer: { models: [{ id: "a" }, { id: "b" }] }, marked: [], effective: "a" },
    { answer: { models: [{ id: "a" }], default: "gone" }, marked: [], effective: "a" },
  ])("default $answer.default", async ({ answer, marked, effective }) => {
    const { client } = setup(() => jsonAnswer(200, answer));
    const models = await client.listModels();
    expect(models.filter((model) => model.default).map((model) => model.id)).toEqual(marked);
    expect(effectiveDefaultModel(models)?.id).toBe(effective);
  });

  it("keeps the fields it knows, shows an unknown icon as spark and skips entries without an id", async () => {
    const answer = { models: [{ id: "a", label: "A", icon: "rocket", disabled: "yes", extra: 1 }, { label: "no id" }] };
    const { client } = setup(() => jsonAnswer(200, answer));
    expect(await client.listModels()).toEqual([{ id: "a", label: "A", icon: "spark", disabled: false }]);
  });
});

describe("approval post", () => {
  const notReady = () => jsonAnswer(409, { code: "approval_not_ready", error: "still saving" });

  it("retries while not ready, waiting 250+500+1000+2000+3000+3000 ms, then gives up", async () => {
    vi.useFakeTimers();
    const { client, requests } = setup(notReady);
    const onNotReady = vi.fn();
    const outcome = client.resolveApproval("t", "ap", true, undefined, undefined, { onNotReady }).catch((e) => e);
    await vi.advanceTimersByTimeAsync(9749);
    expect(requests).toHaveLength(6);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBeInstanceOf(ApprovalNotReadyError);
    expect(requests).toHaveLength(7);
    expect(onNotReady).toHaveBeenCalledTimes(7);
  });

  it.each([
    { name: "not retryable", answer: { code: "approval_not_ready", retryable: false, error: "decided elsewhere" }, message: "decided elsewhere" },
    { name: "another conflict", answer: { code: "approval_expired", error: "expired" }, message: "expired" },
    { name: "a conflict without text", answer: {}, message: "chat error: 409" },
  ])("a 409 that is $name fails at once", async ({ answer, message }) => {
    const { client, requests } = setup(() => jsonAnswer(409, answer));
    await expect(client.resolveApproval("t", "ap", true)).rejects.toThrow(message);
    expect(requests).toHaveLength(1);
  });

  it("succeeds once the gateway is ready", async () => {
    vi.useFakeTimers();
    let calls = 0;
    const { client } = setup(() => (++calls < 3 ? notReady() : new Response(null, { status: 204 })));
    const outcome = client.resolveApproval("t", "ap", true);
    await vi.advanceTimersByTimeAsync(750);
    await expect(outcome).resolves.toBeUndefined();
    expect(calls).toBe(3);
  });

  it("stops when the continue test says so, and makes one attempt with no delays", async () => {
    vi.useFakeTimers();
    let mounted = true;
    const { client, requests } = setup(notReady);
    const stopped = client
      .resolveApproval("t", "ap", true, undefined, undefined, { shouldContinue: () => mounted })
      .catch((e) => e);
    await vi.advanceTimersByTimeAsync(0);
    mounted = false;
    await vi.advanceTimersByTimeAsync(250);
    expect(await stopped).toBeInstanceOf(ApprovalRetryStoppedError);
    expect(requests).toHaveLength(1);

    const once = setup(notReady);
    await expect(once.client.resolveApproval("t", "ap", true, undefined, undefined, { retryDelaysMs: [] })).rejects.toBeInstanceOf(ApprovalNotReadyError);
    expect(once.requests).toHaveLength(1);
  });

  it("a 401 on any attempt is the signed-out error", async () => {
    const { client } = setup(() => jsonAnswer(401, {}));
    await expect(client.resolveApproval("t", "ap", true)).rejects.toBeInstanceOf(GatewayAuthError);
  });
});

describe("skill save", () => {
  const skills = { skills: [{ skillId: "s-1", name: "Weekly report", description: "" }] };

  it.each([
    { replaces: "Weekly report", method: "PATCH", path: "/chat/skills/s-1", updated: true },
    { replaces: "Weekly Report", method: "POST", path: "/chat/skills", updated: false },
    { replaces: undefined, method: "POST", path: "/chat/skills", updated: false },
  ])("replacing $replaces → $method $path", async ({ replaces, method, path, updated }) => {
    const { client, requests } = setup((request) =>
      request.method === "GET" ? jsonAnswer(200, skills) : jsonAnswer(200, { skill: { name: "Weekly report" } }),
    );
    const saved = await client.saveSkillDraft({ name: "Weekly report", content: "---\nname: x\n---", replaces });
    expect(saved).toEqual({ skill: { name: "Weekly report" }, updated });
    const write = requests.at(-1)!;
    expect(write).toMatchObject({ method, url: "https://gw.example" + path, body: { content: "---\nname: x\n---" } });
  });
});

describe("agent access", () => {
  it("is null for an agent the gateway does not show this caller, and other refusals raise", async () => {
    expect(await setup(() => jsonAnswer(404, { error: "agent not found" })).client.readAgentAccess("a")).toBeNull();
    await expect(setup(() => jsonAnswer(500, { error: "boom" })).client.readAgentAccess("a")).rejects.toThrow("boom");
    await expect(setup(() => jsonAnswer(401, {})).client.readAgentAccess("a")).rejects.toBeInstanceOf(GatewayAuthError);
  });
});

describe("document links", () => {
  it("a 404 is DocumentGoneError even without an error body", async () => {
    const { client } = setup(() => new Response("", { status: 404 }));
    await expect(client.mintDocumentViewLink("d")).rejects.toBeInstanceOf(DocumentGoneError);
  });

  it.each(["javascript:alert(1)", "/chat/attachments/1", "ftp://files.example/d", "", 42])(
    "refuses the download URL %j",
    async (downloadUrl) => {
      const { client } = setup(() => jsonAnswer(200, { downloadUrl }));
      await expect(client.mintDocumentLink("d")).rejects.toThrow("document link response had no usable downloadUrl");
    },
  );

  it("reads an unknown disposition as attachment and an unparsable expiry as null", async () => {
    const { client } = setup(() => jsonAnswer(200, { downloadUrl: "http://f.example/x", disposition: "open", expiresAt: "soon" }));
    expect(await client.mintDocumentViewLink("d")).toEqual({ url: "http://f.example/x", disposition: "attachment", expiresAt: null });
  });
});
