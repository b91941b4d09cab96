import { describe, expect, it, vi } from "vitest";
import { fakeFetch, json } from "../../../sdk/src/testing/fakeFetch";
import { createAutomationsClient } from "./automationsClient";
import { AutomationsUnauthorizedError, DraftConflictError, FlowValidationError } from "./errors";

const FLOW = "0f8b4e2c-1d3a-4b5c-8d9e-0a1b2c3d4e5f";
const REVISION = "7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
const HASH = "ab".repeat(32);

function client(reply: Parameters<typeof fakeFetch>[0], onCreateUnauthorized = vi.fn()) {
  const fake = fakeFetch(reply);
  const automations = createAutomationsClient({
    gatewayBaseUrl: "https://gw.test/",
    getToken: () => "tok",
    fetchImpl: fake.fetchImpl,
    onCreateUnauthorized,
  });
  return { automations, calls: fake.calls, onCreateUnauthorized };
}

const summary = { id: FLOW, name: "Digest", latestPublishedRevisionId: null, latestPublishedVersion: null, enabled: false, activeRevisionId: null, version: 1 };
const draft = { version: 3, definition: null, layout: { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] }, trigger: { kind: "manual" } };

describe("createAutomationsClient requests", () => {
  it("sends the bearer only and JSON bodies with their type", async () => {
    const { automations, calls } = client(json(200, { draft }));
    await automations.saveDraft(FLOW, { expectedVersion: 2, definition: null, layout: draft.layout, trigger: { kind: "manual" } });
    expect(calls[0]!.url).toBe(`https://gw.test/chat/flows/${FLOW}/draft`);
    expect(calls[0]!.method).toBe("PUT");
    expect(calls[0]!.headers).toEqual({ Authorization: "Bearer tok", "Content-Type": "application/json" });
    expect(JSON.parse(calls[0]!.body!)).toMatchObject({ expectedVersion: 2 });
  });

  it.each(["../x", "", "not-a-uuid", FLOW + "/publish"])("refuses the flow id %j before any request", async (id) => {
    const { automations, calls } = client(json(200, {}));
    await expect(automations.getFlow(id)).rejects.toThrow("This automation is unavailable.");
    expect(calls).toHaveLength(0);
  });
});

describe("createAutomationsClient answers", () => {
  it("reads a flow and requires its draft", async () => {
    const flow = await client(json(200, { flow: { ...summary, draft } })).automations.getFlow(FLOW.toUpperCase());
    expect(flow.draft.version).toBe(3);
    await expect(client(json(200, { flow: summary })).automations.getFlow(FLOW)).rejects.toThrow("This automation draft is unavailable");
  });

  it("lists flows, dropping malformed rows and reading a missing list as empty", async () => {
    const flows = await client(json(200, { flows: [summary, { id: "x" }, null] })).automations.listFlows();
    expect(flows.map((flow) => flow.id)).toEqual([FLOW]);
    expect(await client(json(200, {})).automations.listFlows()).toEqual([]);
  });

  it.each<[string, Response, RegExp | (new (...args: never[]) => Error)]>([
    ["a 409 draft_changed", json(409, { error: "draft_changed" }), DraftConflictError],
    ["another 409", json(409, { error: "other" }), /^Your changes could not be saved$/],
    ["a draft without a version", json(200, { draft: { ...draft, version: 0 } }), /The saved automation draft is unavailable/],
    ["a 401", json(401, {}), AutomationsUnauthorizedError],
  ])("saving: %s", async (_name, reply, expected) => {
    const save = client(reply).automations.saveDraft(FLOW, { expectedVersion: 1, definition: null, layout: draft.layout, trigger: { kind: "manual" } });
    await expect(save).rejects.toThrow(expected);
  });

  const revision = { id: REVISION, flowId: FLOW.toUpperCase(), version: 4, behaviorHash: HASH };
  it.each<[string, Response, string]>([
    ["201 with the asked version", json(201, { revision }), "ok"],
    ["200 instead of 201", json(200, { revision }), "This automation could not be published"],
    ["another version", json(201, { revision: { ...revision, version: 5 } }), "The published automation revision is unavailable"],
    ["another flow", json(201, { revision: { ...revision, flowId: REVISION } }), "The published automation revision is unavailable"],
    ["a short hash", json(201, { revision: { ...revision, behaviorHash: "ab" } }), "The published automation revision is unavailable"],
    ["issues that are malformed", json(422, { error: "invalid_flow", issues: [{ code: "x" }] }), "This automation could not be published"],
  ])("publishing answered %s", async (_name, reply, outcome) => {
    const publish = client(reply).automations.publishFlow(FLOW, 4);
    if (outcome === "ok") await expect(publish).resolves.toMatchObject({ id: REVISION, version: 4 });
    else await expect(publish).rejects.toThrow(new RegExp("^" + outcome + "$"));
  });

  it("carries valid publish issues", async () => {
    const issues = [{ code: "missing_input", field: "nodes.0.inputs.topic", message: "Bind topic.", nodeId: "step-1" }];
    const error = await client(json(422, { error: "invalid_flow", issues }))
      .automations.publishFlow(FLOW, 4)
      .catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(FlowValidationError);
    expect((error as FlowValidationError).issues).toEqual(issues);
  });

  it("bounces at once when creating meets a 401", async () => {
    const { automations, onCreateUnauthorized } = client(json(401, {}));
    await expect(automations.createFlow("Digest", REVISION)).rejects.toBeInstanceOf(AutomationsUnauthorizedError);
    expect(onCreateUnauthorized).toHaveBeenCalledTimes(1);
  });

  it("keeps only owned published agents with usable names", async () => {
    const agents = [
      { id: FLOW, name: "Mine", status: "published" },
      { id: REVISION, name: "Shared", status: "published", role: "viewer" },
      { id: REVISION, name: "Draft", status: "draft" },
      { id: REVISION, name: "  ", status: "published" },
    ];
    expect(await client(json(200, { agents })).automations.listOwnedAgents()).toEqual([{ id: FLOW, name: "Mine" }]);
    await expect(client(json(200, {})).automations.listOwnedAgents()).rejects.toThrow("Your published agents are unavailable");
  });

  it("confirms an enabled schedule on the asked revision only", async () => {
    const activation = { flowId: FLOW, enabled: true, activeRevisionId: REVISION, nextRunAt: "2026-01-10T07:30:00.000Z" };
    await expect(client(json(200, { activation })).automations.enableFlowSchedule(FLOW, REVISION)).resolves.toMatchObject({ enabled: true });
    const elsewhere = { ...activation, activeRevisionId: FLOW };
    await expect(client(json(200, { activation: elsewhere })).automations.enableFlowSchedule(FLOW, REVISION)).rejects.toThrow(
      "Schedule activation could not be confirmed. Reload its status.",
    );
    const unsupported = { error: "invalid_flow", issues: [{ code: "unsupported_execution", field: "trigger.cron", message: "Daily only." }] };
    await expect(client(json(422, unsupported)).automations.enableFlowSchedule(FLOW, REVISION)).rejects.toThrow(/^Edit the private draft steps/);
    await expect(client(json(500, {})).automations.pauseFlowSchedule(FLOW)).rejects.toThrow(
      "This schedule could not be updated. Reload its status before trying again.",
    );
  });

  it("tells a never-scheduled flow from an unreadable answer", async () => {
    expect(await client(json(200, { activation: null })).automations.getFlowActivation(FLOW)).toBeNull();
    await expect(client(json(200, {})).automations.getFlowActivation(FLOW)).rejects.toThrow("The saved schedule could not be read.");
    await expect(client(json(200, { activation: { flowId: FLOW, enabled: true } })).automations.getFlowActivation(FLOW)).rejects.toThrow(
      "The saved schedule could not be read. Reload its status before trying again.",
    );
  });
});
