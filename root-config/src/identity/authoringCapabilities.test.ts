import { GatewayAuthError } from "@orvia-studio/sdk";
import { describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { createAuthoringCapabilitiesClient, gateAutomationsLink } from "./authoringCapabilities";

function client(response: Response | Error, token: string | null = "tok") {
  const fetchImpl = vi.fn(async (_url: string, _init?: RequestInit) => {
    if (response instanceof Error) throw response;
    return response;
  });
  return {
    fetchImpl,
    client: createAuthoringCapabilitiesClient({ gatewayBaseUrl: "http://gw.test", getToken: () => token, fetchImpl }),
  };
}

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

describe("authoring capabilities", () => {
  it("sends only the bearer token and reads each flag as a literal true", async () => {
    const { client: capabilities, fetchImpl } = client(
      json({ schemaVersion: 1, flowAuthoringV1: true, agentPlansV1: "true", draftRunV1: 1 }),
    );
    const flags = await capabilities.get();
    expect(fetchImpl).toHaveBeenCalledWith("http://gw.test/chat/authoring-capabilities", {
      method: "GET",
      headers: { Authorization: "Bearer tok" },
    });
    expect(flags?.flowAuthoringV1).toBe(true);
    expect(flags?.agentPlansV1).toBe(false);
    expect(flags?.draftRunV1).toBe(false);
    expect(Object.keys(flags ?? {})).toHaveLength(12);
  });

  it("sends no Authorization header without a token", async () => {
    const { client: capabilities, fetchImpl } = client(json({ schemaVersion: 1 }), null);
    await capabilities.get();
    expect(fetchImpl.mock.calls[0]?.[1]).toEqual({ method: "GET", headers: {} });
  });

  it.each([
    ["another schema version", json({ schemaVersion: 2, flowAuthoringV1: true })],
    ["an array", json([{ schemaVersion: 1, flowAuthoringV1: true }])],
    ["a non-JSON body", new Response("<html>", { status: 200 })],
    ["404", json({ error: "nope" }, 404)],
  ])("%s reads as no capabilities", async (_, response) => {
    expect(await client(response).client.get()).toBeNull();
  });

  it("401 raises the unauthorized error; other failures a fixed message", async () => {
    await expect(client(json({}, 401)).client.get()).rejects.toBeInstanceOf(GatewayAuthError);
    await expect(client(json({}, 500)).client.get()).rejects.toThrow("Authoring capabilities could not be loaded");
  });
});

describe("automations link gate", () => {
  const link = () => document.querySelector<HTMLElement>('.bw-nav a[href="/automations"]')!;

  it.each<[string, Response | Error, boolean]>([
    ["flowAuthoringV1 true", json({ schemaVersion: 1, flowAuthoringV1: true }), false],
    ["flowAuthoringV1 false", json({ schemaVersion: 1, flowAuthoringV1: false }), true],
    ["schema version 2", json({ schemaVersion: 2, flowAuthoringV1: true }), true],
    ["array body", json([]), true],
    ["server error", json({}, 503), true],
    ["network failure", new Error("offline"), true],
  ])("%s", async (_, response, hidden) => {
    loadShellDocument();
    link().hidden = false;
    await gateAutomationsLink(document, client(response).client);
    expect(link().hidden).toBe(hidden);
  });
});
