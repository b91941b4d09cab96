// @vitest-environment jsdom
import { GatewayAuthError } from "@orvia-studio/sdk";
import { describe, expect, it } from "vitest";
import { fakeFetch, json } from "../../../sdk/src/testing/fakeFetch";
import { createAgentsClient } from "./agentsClient";
import { TRANSPORT_FAILURE_TEXT } from "./agentsTransport";
import { DraftTestSessionError } from "./draftTestRequests";
import { createInboxClient, createWatchesClient, createWorkspaceAgentsClient } from "./optionalClients";

const BASE = "https://gw.example";
const ID = "0b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";

function setup(reply: Parameters<typeof fakeFetch>[0]) {
  const fake = fakeFetch(reply);
  const options = { gatewayBaseUrl: BASE, auth: { getToken: () => "tok" }, fetchImpl: fake.fetchImpl };
  return {
    agents: createAgentsClient(options),
    inbox: createInboxClient(options),
    watches: createWatchesClient(options),
    workspace: createWorkspaceAgentsClient(options),
    calls: fake.calls,
  };
}

describe("agents client", () => {
  it("sends the bearer and session id, no app header, and the JSON type only with a body", async () => {
    const { agents, calls } = setup(json(200, { agent: { id: ID } }));
    await agents.listAgents();
    await agents.updateAgent(ID, { status: "suspended" });
    expect(calls[0]!.headers).toEqual({ Authorization: "Bearer tok", "X-Orvia-Session-Id": expect.any(String) });
    expect(calls[1]!.headers).toMatchObject({ "Content-Type": "application/json", Authorization: "Bearer tok" });
    expect(calls[1]!.headers["X-Orvia-App"]).toBeUndefined();
  });

  it("percent-encodes every id placed in a path", async () => {
    const { agents, calls } = setup(json(200, { runs: [] }));
    await agents.listRuns("a/../b?x");
    await agents.pollRun("r#1", 25);
    expect(calls.map((call) => call.url)).toEqual([
      `${BASE}/chat/agents/a%2F..%2Fb%3Fx/runs?limit=200`,
      `${BASE}/chat/agent-runs/r%231?wait=25`,
    ]);
    await expect(agents.listRuns("..")).rejects.toThrow();
  });

  it.each([
    [401, {}, GatewayAuthError, "unauthorized"],
    [500, { error: "Store is down" }, Error, "Store is down"],
    [502, {}, Error, "agents error: 502"],
  ])("a %s refusal raises %s", async (status, body, type, message) => {
    const { agents } = setup(json(status, body));
    const failure = agents.listAgentsWithFlags();
    await expect(failure).rejects.toBeInstanceOf(type);
    await expect(failure).rejects.toThrow(message);
  });

  it("names a fetch that fails as not reaching Orvia", async () => {
    const { agents } = setup(new TypeError("Failed to fetch"));
    await expect(agents.listAgents()).rejects.toThrow(TRANSPORT_FAILURE_TEXT);
  });

  it("reads autonomyRelaxed only when exactly true", async () => {
    const { agents } = setup(json(200, { agents: [{ id: ID }], autonomyRelaxed: "true" }));
    await expect(agents.listAgentsWithFlags()).resolves.toMatchObject({ autonomyRelaxed: false, agents: [{ id: ID }] });
  });

  it.each([
    [409, { error: "This agent is paused. Resume it to run it." }, "This agent is paused. Resume it to run it."],
    [503, {}, "This agent cannot be run right now."],
  ])("Run now answered %s is an error result", async (status, body, error) => {
    const { agents, calls } = setup(json(status, body));
    await expect(agents.runAgent(ID)).resolves.toMatchObject({ ok: false, error, status });
    expect(calls[0]!.body).toBeUndefined();
  });

  it("a typed run carries the inputs and hands back the field errors", async () => {
    const fields = [{ field: "when", message: "bad format" }];
    const { agents, calls } = setup(json(400, { error: "", fields }));
    await expect(agents.startRun(ID, { when: "2023-02-29" })).resolves.toEqual({
      ok: false,
      error: "This agent cannot be run right now.",
      status: 400,
      fields,
    });
    expect(JSON.parse(calls[0]!.body!)).toEqual({ inputs: { when: "2023-02-29" } });
  });

  it.each([
    [json(404, {}), { kind: "gone" }],
    [json(409, {}), { kind: "disabled", error: "Typed runs are off here." }],
    [json(503, {}), { kind: "unavailable" }],
    [json(200, { runId: "r" }), { kind: "unavailable" }],
    [json(200, { runId: "r", status: "succeeded" }), { kind: "run" }],
  ])("a poll answered %# reads as %j", async (reply, answer) => {
    const { agents } = setup(reply);
    await expect(agents.pollRun("r", 25)).resolves.toMatchObject(answer);
  });

  it.each([
    [json(404, {}), null],
    [json(200, { schemaVersion: 2, draftRunV1: true }), null],
    [json(200, "yes"), null],
  ])("authoring capabilities %# mean none", async (reply, expected) => {
    const { agents } = setup(reply);
    await expect(agents.getAuthoringCapabilities()).resolves.toBe(expected);
  });

  it("reads each capability flag only when exactly true", async () => {
    const { agents } = setup(json(200, { schemaVersion: 1, draftRunV1: true, agentPlansV1: "true" }));
    await expect(agents.getAuthoringCapabilities()).resolves.toMatchObject({ draftRunV1: true, agentPlansV1: false });
  });

  it("publish and revert refusals are results, not errors", async () => {
    const publish = setup(json(409, {}));
    await expect(publish.agents.publishDraft(ID, {})).resolves.toEqual({ ok: false, error: "this draft cannot be published yet" });
    const revert = setup(json(409, { stale: ["name", 3] }));
    await expect(revert.agents.revertDraft(ID, [])).resolves.toEqual({ ok: false, stale: ["name"] });
  });

  it("refuses art that did not stick", async () => {
    const { agents } = setup(json(200, { agent: { id: ID, iconImageId: null } }));
    await expect(agents.setAgentArt(ID, "3f2b8c1e-0a4d-4e6f-9b7a-1c2d3e4f5a6b")).rejects.toThrow("The art was not saved.");
  });

  it("tag suggestions fail quietly except for a signed-out session", async () => {
    await expect(setup(json(500, {})).agents.listAgentTags()).resolves.toEqual([]);
    await expect(setup(new TypeError("x")).agents.listAgentTags()).resolves.toEqual([]);
    await expect(setup(json(401, {})).agents.listAgentTags()).rejects.toBeInstanceOf(GatewayAuthError);
  });

  it("draft tests send the bearer alone and word a 401 for the panel", async () => {
    const { agents, calls } = setup(json(401, {}));
    const failure = agents.getLatestDraftTest(ID);
    await expect(failure).rejects.toBeInstanceOf(DraftTestSessionError);
    await expect(failure).rejects.toBeInstanceOf(GatewayAuthError);
    await expect(failure).rejects.toThrow("Session expired");
    expect(calls[0]!.headers).toEqual({ Authorization: "Bearer tok" });
  });
});

describe("optional clients", () => {
  it.each([404, 405, 501, 503])("inbox and watches answering %s are not available", async (status) => {
    const { inbox, watches } = setup(json(status, {}));
    await expect(inbox.list({ section: "needs_you", limit: 100 })).resolves.toBeNull();
    await expect(watches.list()).resolves.toBeNull();
  });

  it.each([400, 404, 405, 501])("the workspace list answering %s is not supported", async (status) => {
    await expect(setup(json(status, {})).workspace.listWorkspace()).resolves.toBeNull();
  });

  it("a 401 from an optional client is still the signed-out error", async () => {
    await expect(setup(json(401, {})).inbox.list({})).rejects.toBeInstanceOf(GatewayAuthError);
  });

  it("sends only the non-empty inbox query values and reads the next page offset", async () => {
    const { inbox, calls } = setup(json(200, { items: [{ id: "i" }, 3], nextOffset: 100 }));
    await expect(inbox.list({ section: "needs_you", status: "", limit: 100 })).resolves.toEqual({
      items: [{ id: "i" }],
      nextOffset: 100,
    });
    expect(calls[0]!.url).toBe(`${BASE}/chat/inbox/items?section=needs_you&limit=100`);
  });

  it("marks the workspace list supported only when every row names a known role", async () => {
    const rows = [
      { id: ID, role: "viewer" },
      { id: "b", status: "archived", role: "owner" },
    ];
    await expect(setup(json(200, { agents: rows })).workspace.listWorkspace()).resolves.toMatchObject({ supported: true, agents: [{ role: "viewer" }] });
    await expect(setup(json(200, { agents: [{ id: ID, role: "boss" }] })).workspace.listWorkspace()).resolves.toMatchObject({
      supported: false,
      agents: [{ role: "owner" }],
    });
    await expect(setup(json(200, { agents: [] })).workspace.listWorkspace()).resolves.toMatchObject({ supported: false });
  });
});
