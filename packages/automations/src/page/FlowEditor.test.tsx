import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AutomationsClient } from "../client/automationsClient";
import { DraftConflictError, FlowValidationError } from "../client/errors";
import type { AgentRevision, Flow, FlowDraft } from "../client/flowTypes";
import { FlowEditor } from "./FlowEditor";

const FLOW = "0f8b4e2c-1d3a-4b5c-8d9e-0a1b2c3d4e5f";
const AGENT = "1a2b3c4d-0000-4000-8000-000000000001";
const REVISION = "1a2b3c4d-0000-4000-8000-0000000000aa";
const layout = { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] };
const emptyDraft: FlowDraft = { version: 1, definition: null, layout, trigger: { kind: "manual" } };
const flow = (draft: FlowDraft = emptyDraft): Flow => ({
  id: FLOW,
  name: "Morning digest",
  latestPublishedRevisionId: null,
  latestPublishedVersion: null,
  enabled: false,
  activeRevisionId: null,
  version: draft.version,
  draft,
});
const researcher: AgentRevision = {
  agentId: AGENT,
  revisionId: REVISION,
  name: "Researcher",
  publishedVersion: 2,
  behaviorHash: "a".repeat(64),
  inputs: [{ name: "topic", type: "string", maxLength: 200, required: true }],
  outputs: [],
};

function fakeClient(overrides: Partial<AutomationsClient> = {}): AutomationsClient {
  const refuse = () => Promise.reject(new Error("not used"));
  return {
    listFlows: refuse,
    createFlow: refuse,
    getFlow: vi.fn(async () => flow({ ...emptyDraft, version: 9 })),
    saveDraft: vi.fn(async (_id, draft) => ({ ...draft, version: draft.expectedVersion + 1 })),
    publishFlow: refuse,
    listOwnedAgents: vi.fn(async () => [{ id: AGENT, name: "Researcher" }]),
    getPublishedAgentRevision: vi.fn(async () => researcher),
    getOwnedAgentRevision: vi.fn(async () => researcher),
    getFlowActivation: vi.fn(async () => null),
    getScheduleRevision: refuse,
    enableFlowSchedule: refuse,
    pauseFlowSchedule: refuse,
    ...overrides,
  };
}

function renderEditor(client: AutomationsClient, opened = flow()) {
  return render(<FlowEditor client={client} flow={opened} schedulesOn={false} runs={null} onBack={() => {}} onUnauthorized={() => {}} />);
}

const button = (name: string) => screen.getByRole("button", { name });

async function addResearcherStep() {
  fireEvent.click(button("Add agent step"));
  fireEvent.change(await screen.findByLabelText("Published agent"), { target: { value: AGENT } });
  await screen.findByText("Published version 2");
  fireEvent.click(button("Add step"));
}

afterEach(cleanup);

describe("FlowEditor", () => {
  it("adds a pinned step, binds it, saves the draft and undoes the binding", async () => {
    const client = fakeClient();
    renderEditor(client);
    expect(screen.getByText("Add the first step to this automation.")).toBeTruthy();
    expect((button("Publish") as HTMLButtonElement).disabled).toBe(true);
    await addResearcherStep();
    fireEvent.input(await screen.findByLabelText("Text"), { target: { value: "rivers" } });
    expect((button("Publish") as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(button("Save draft"));
    await waitFor(() => expect(client.saveDraft).toHaveBeenCalledTimes(1));
    const sent = vi.mocked(client.saveDraft).mock.calls[0]![1];
    expect(sent.expectedVersion).toBe(1);
    expect(sent.definition?.nodes[0]).toMatchObject({ kind: "agent", revisionId: REVISION, inputs: { topic: { kind: "literal", value: "rivers" } } });
    expect(sent.definition?.entryNodeId).toBe(sent.definition?.nodes[0]?.id);
    await waitFor(() => expect((button("Publish") as HTMLButtonElement).disabled).toBe(false));

    fireEvent.keyDown(window, { key: "z", ctrlKey: true });
    expect((screen.getByLabelText("Text") as HTMLInputElement).value).toBe("");
    expect((button("Save draft") as HTMLButtonElement).disabled).toBe(false);
  });

  it("shows the conflict and Reload latest opens the saved draft with an empty history", async () => {
    const client = fakeClient({ saveDraft: vi.fn(async () => Promise.reject(new DraftConflictError())) });
    renderEditor(client);
    await addResearcherStep();
    fireEvent.click(button("Save draft"));
    expect(await screen.findByText(/This draft changed elsewhere/)).toBeTruthy();
    expect((button("Add agent step") as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(button("Reload latest"));
    await screen.findByText("Add the first step to this automation.");
    expect(client.getFlow).toHaveBeenCalledWith(FLOW);
    expect((button("Undo") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText(/This draft changed elsewhere/)).toBeNull();
  });

  it("lists publish issues as buttons that select their step, hiding internal references", async () => {
    const saved: FlowDraft = {
      version: 4,
      definition: {
        schemaVersion: 1,
        entryNodeId: "step-1",
        inputSchema: {},
        nodes: [{ id: "step-1", kind: "agent", revisionId: REVISION, inputs: {} }],
        edges: [],
      },
      layout,
      trigger: { kind: "manual" },
    };
    const issues = [
      { code: "missing_input", field: "nodes.0.inputs.topic", message: "Bind the required input topic.", nodeId: "step-1" },
      { code: "x", field: "edges", message: "edges.0 is wrong" },
    ];
    const client = fakeClient({ publishFlow: vi.fn(async () => Promise.reject(new FlowValidationError(issues))) });
    renderEditor(client, flow(saved));
    await screen.findByText("Researcher · Published version 2");
    fireEvent.click(button("Publish"));
    expect(await screen.findByText("Review these settings before publishing.")).toBeTruthy();
    expect(client.publishFlow).toHaveBeenCalledWith(FLOW, 4);
    fireEvent.click(button("Researcher: Bind the required input topic."));
    expect(await screen.findByRole("region", { name: "Step details" })).toBeTruthy();
    expect(button("Automation: Review this automation setting.")).toBeTruthy();
  });

  it("keeps a stored weekday cron through a save unless Every day is chosen", async () => {
    const weekdays = { kind: "schedule" as const, cron: "30 7 * * 1-5", timezone: "Europe/London", inputs: {} };
    const saved: FlowDraft = { ...emptyDraft, definition: { schemaVersion: 1, entryNodeId: "s", inputSchema: {}, nodes: [{ id: "s", kind: "agent", revisionId: REVISION, inputs: {} }], edges: [] }, trigger: weekdays };
    const client = fakeClient();
    renderEditor(client, flow(saved));
    expect((screen.getByLabelText("Run automation") as HTMLSelectElement).value).toBe("saved");
    await addResearcherStep();
    fireEvent.click(button("Save draft"));
    await waitFor(() => expect(client.saveDraft).toHaveBeenCalledTimes(1));
    expect(vi.mocked(client.saveDraft).mock.calls[0]![1].trigger).toEqual(weekdays);

    fireEvent.change(screen.getByLabelText("Run automation"), { target: { value: "daily" } });
    fireEvent.input(screen.getByLabelText("Time"), { target: { value: "7:30" } });
    expect(await screen.findByText("Enter a time in 24-hour format, for example 09:00.")).toBeTruthy();
    expect((button("Save draft") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(screen.getByLabelText("Time"), { target: { value: "07:30" } });
    fireEvent.click(button("Save draft"));
    await waitFor(() => expect(client.saveDraft).toHaveBeenCalledTimes(2));
    expect(vi.mocked(client.saveDraft).mock.calls[1]![1].trigger).toMatchObject({ kind: "schedule", cron: "30 7 * * *", timezone: "Europe/London" });
  });
});
