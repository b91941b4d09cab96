import { describe, expect, it } from "vitest";
import { GatewayAuthError, GatewayRequestError } from "./errors";
import { sendGatewayRequest, type GatewayConnection, type GatewayRequest } from "./gatewayRequest";
import { gatewayRefusal, readGatewayJson } from "./gatewayResponse";
import { fakeFetch, json, text } from "./testing/fakeFetch";

function connection(overrides: Partial<GatewayConnection> = {}) {
  const fake = fakeFetch(json(200, {}));
  const gateway: GatewayConnection = {
    gatewayBaseUrl: "https://gw.example",
    getToken: () => "tok",
    sessionId: () => "s-1",
    fetchImpl: fake.fetchImpl,
    ...overrides,
  };
  return { gateway, calls: fake.calls };
}

describe("sendGatewayRequest", () => {
  it.each<{ name: string; base?: string; appId?: string; token?: string | null; request: GatewayRequest; url: string; headers: Record<string, string> }>([
    {
      name: "a JSON body with the standard headers",
      request: { method: "POST", path: "/chat/threads", json: {} },
      url: "https://gw.example/chat/threads",
      headers: { "Content-Type": "application/json", "X-Orvia-Session-Id": "s-1", Authorization: "Bearer tok" },
    },
    {
      name: "trailing slashes of the base dropped, no Content-Type without a body",
      base: "https://gw.example/base//",
      request: { method: "GET", path: "/api/me" },
      url: "https://gw.example/base/api/me",
      headers: { "X-Orvia-Session-Id": "s-1", Authorization: "Bearer tok" },
    },
    {
      name: "Content-Type asked for without a body, and the app id",
      appId: "shell",
      request: { method: "GET", path: "/api/people", jsonContentType: true },
      url: "https://gw.example/api/people",
      headers: { "Content-Type": "application/json", "X-Orvia-Session-Id": "s-1", Authorization: "Bearer tok", "X-Orvia-App": "shell" },
    },
    {
      name: "bearer alone, extra headers last, signed out sends no bearer",
      token: null,
      request: { method: "GET", path: "/events", sessionId: false, headers: { Accept: "text/event-stream" } },
      url: "https://gw.example/events",
      headers: { Accept: "text/event-stream" },
    },
  ])("$name", async ({ base, appId, token, request, url, headers }) => {
    const { gateway, calls } = connection({
      ...(base === undefined ? {} : { gatewayBaseUrl: base }),
      ...(appId === undefined ? {} : { appId }),
      ...(token === undefined ? {} : { getToken: () => token }),
    });
    await sendGatewayRequest(gateway, request);
    expect(calls).toHaveLength(1);
    expect(calls[0]!.url).toBe(url);
    expect(calls[0]!.headers).toEqual(headers);
  });

  it("sends a raw body as is and refuses a path that could leave the gateway's host", async () => {
    const { gateway, calls } = connection();
    const file = new Blob(["bytes"]);
    await sendGatewayRequest(gateway, { method: "POST", path: "/up", body: file, redirect: "error" });
    expect(calls[0]!.body).toBe(file);
    expect(() => sendGatewayRequest(gateway, { method: "GET", path: ".evil.example/x" })).toThrow(/must start with "\/"/);
    expect(calls).toHaveLength(1);
  });
});

describe("error convention", () => {
  it.each([
    { answer: json(409, { error: "expired", code: "approval_expired" }), message: "expired", status: 409, code: "approval_expired" },
    { answer: json(500, { error: "" }), message: "gateway error: 500", status: 500, code: undefined },
    { answer: text(502, "<html>"), message: "gateway error: 502", status: 502, code: undefined },
    { answer: json(404, { code: 7 }), message: "gateway error: 404", status: 404, code: undefined },
  ])("$status $message", async ({ answer, message, status, code }) => {
    const refusal = await gatewayRefusal(answer);
    expect(refusal).toBeInstanceOf(GatewayRequestError);
    expect(refusal).toMatchObject({ message, status, code });
  });

  it("401 is the signed-out error, and the caller's fallback names other failures", async () => {
    await expect(gatewayRefusal(json(401, { error: "expired" }))).resolves.toBeInstanceOf(GatewayAuthError);
    await expect(readGatewayJson(text(503, ""), (status) => "chat error: " + status)).rejects.toThrow("chat error: 503");
    await expect(readGatewayJson(json(200, { ok: 1 }))).resolves.toEqual({ ok: 1 });
  });
});
