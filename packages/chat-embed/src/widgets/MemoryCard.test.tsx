import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { assistant, tool } from "../transcript/messageFixtures";
import { renderWithCardContexts } from "../transcript/testCardContexts";
import type { ToolPart } from "../transcript/toolParts";
import { AgentMemoryContext, PersonalMemoryContext, type AgentMemory, type PersonalMemory } from "../view/memoryContexts";
import { MemoryCard } from "./MemoryCard";

afterEach(() => {
  cleanup();
  sessionStorage.clear();
});

const proposed = (name: string, output: unknown = { proposal: { text: "Prefers short answers" } }): ToolPart =>
  tool(name, "call-1", { state: "output-available", input: { text: "Prefers short answers" }, output });

function renderPersonal(personal: PersonalMemory | null, part = proposed("propose_personal_memory")) {
  const card = <MemoryCard message={assistant([part], "m-1")} part={part} status="complete" kind="personal" />;
  const wrap = (ui: ReactNode) => <PersonalMemoryContext.Provider value={personal}>{ui}</PersonalMemoryContext.Provider>;
  return renderWithCardContexts(wrap(card));
}

function renderAgent(agent: AgentMemory | null) {
  const part = proposed("propose_project_memory");
  return renderWithCardContexts(
    <AgentMemoryContext.Provider value={agent}>
      <MemoryCard message={assistant([part], "m-1")} part={part} status="complete" kind="agent" />
    </AgentMemoryContext.Provider>,
  );
}

const personalMemory = (save: PersonalMemory["save"] = vi.fn(async () => undefined)): PersonalMemory => ({ threadId: "t1", save });

describe("MemoryCard", () => {
  it("saves the edited, trimmed text with the open thread and the proposal's key, then says so", async () => {
    const memory = personalMemory();
    renderPersonal(memory);
    fireEvent.change(screen.getByLabelText("Memory to save"), { target: { value: "  Prefers very short answers " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saved to your memory.")).toBeTruthy();
    expect(memory.save).toHaveBeenCalledWith("Prefers very short answers", "t1", expect.stringMatching(/^proposal:m-1:[A-Za-z0-9_-]{43}$/));
    expect(sessionStorage.getItem("personal:orvia:memory-card:t1:call-1")).toBe("saved");
  });

  it("saves under the proposal's own source thread when it names one", async () => {
    const memory = personalMemory();
    renderPersonal(memory, proposed("propose_personal_memory", { proposal: { text: "Likes tea", sourceThreadId: "t7" } }));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(memory.save).toHaveBeenCalledWith("Likes tea", "t7", expect.any(String)));
  });

  it("keeps a dismissal across a remount in the same session", () => {
    const memory = personalMemory();
    const first = renderPersonal(memory);
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    first.unmount();
    renderPersonal(memory);
    expect(screen.getByText("Not saved to memory.")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("shows the failure and keeps the text", async () => {
    renderPersonal(personalMemory(vi.fn(async () => Promise.reject(new Error("")))));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Could not save that to your memory.");
    expect(screen.getByLabelText("Memory to save")).toHaveProperty("value", "Prefers short answers");
  });

  it.each<[string, unknown]>([
    ["the gateway turned the proposal down", { proposal: {} }],
    ["the page keeps no personal memory", undefined],
  ])("is not shown when %s", (_name, output) => {
    const { container } = renderPersonal(
      output === undefined ? null : personalMemory(),
      output === undefined ? proposed("propose_personal_memory") : proposed("propose_personal_memory", output),
    );
    expect(container.textContent).toBe("");
  });

  it("saves to the agent through the agent's memory", async () => {
    const save = vi.fn(async () => undefined);
    renderAgent({ agentId: "a1", agentName: "Release helper", threadId: "t1", canSave: true, save });
    expect(screen.getByText("Save to Release helper memory")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saved to Release helper memory.")).toBeTruthy();
    expect(save).toHaveBeenCalledWith("Prefers short answers", expect.stringMatching(/^proposal:m-1:/));
    expect(sessionStorage.getItem("orvia:memory-card:t1:call-1")).toBe("saved");
  });

  it("shows the proposal read-only to someone who cannot edit the agent", () => {
    renderAgent({ agentId: "a1", agentName: " ", threadId: "t1", canSave: false, save: vi.fn() });
    expect(screen.getByText("Save to this agent memory")).toBeTruthy();
    expect(screen.getByText("Only people who can edit this agent can save it.")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("falls back to the generic card when the call failed", () => {
    const failed = tool("propose_personal_memory", "call-1", { state: "output-error", errorText: "nope" });
    renderPersonal(personalMemory(), failed);
    expect(screen.getByText("propose_personal_memory")).toBeTruthy();
  });
});
