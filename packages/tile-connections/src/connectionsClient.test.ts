import { createAuthClient, createGatewayClient, GatewayAuthError } from "@orvia-studio/sdk";
import { describe, expect, it } from "vitest";
import { fakeFetch, json, text } from "../../sdk/src/testing/fakeFetch";
import { createConnectionsClient } from "./connectionsClient";

function clientWith(reply: Parameters<typeof fakeFetch>[0]) {
  const { fetchImpl, calls } = fakeFetch(reply);
  const auth = createAuthClient({
    gatewayBaseUrl: "http://gw.test",
    storage: { get: () => "tok", set: () => undefined, clear: () => undefined },
    fetchImpl,
  });
  const gateway = createGatewayClient({ gatewayBaseUrl: "http://gw.test/", auth, fetchImpl });
  return { client: createConnectionsClient(gateway), calls };
}

describe("the connections client", () => {
  it("reads the reports with the session headers and sends each action to its path", async () => {
    const { client, calls } = clientWith((request) =>
      request.method === "GET" ? json(200, { connections: [{ name: "slack" }, { bad: true }] }) : text(200, ""),
    );
    expect((await client.listReports()).map((report) => report.name)).toEqual(["slack"]);
    await client.saveGitLabToken("  glpat-abc \n");
    await client.disconnect("zoom cx/1");
    await client.enableZoomContactCentre();
    expect(calls.map((call) => [call.method, call.url, call.body])).toEqual([
      ["GET", "http://gw.test/api/connections", undefined],
      ["POST", "http://gw.test/api/providers/gitlab/pat", JSON.stringify({ token: "glpat-abc" })],
      ["POST", "http://gw.test/api/providers/zoom%20cx%2F1/disconnect", undefined],
      ["POST", "http://gw.test/api/providers/zoom-cx/enable", undefined],
    ]);
    expect(calls[0]?.headers["Authorization"]).toBe("Bearer tok");
    expect(calls[0]?.headers["X-Orvia-Session-Id"]).toMatch(/^[0-9a-f-]{36}$/);
    expect(calls[1]?.headers["Content-Type"]).toBe("application/json");
  });

  it("maps refusals: 401 is unauthorized, a list failure names the status, an action failure the gateway's text", async () => {
    await expect(clientWith(json(401, {})).client.listReports()).rejects.toBeInstanceOf(GatewayAuthError);
    await expect(clientWith(json(503, { error: "down" })).client.listReports()).rejects.toThrow("gateway error: 503");
    await expect(clientWith(json(400, { error: "bad token" })).client.saveGitLabToken("x")).rejects.toThrow("bad token");
    await expect(clientWith(json(500, {})).client.disconnect("slack")).rejects.toThrow("gateway error: 500");
    await expect(clientWith(json(200, {})).client.disconnect("..")).rejects.toThrow("invalid path segment");
  });
});
