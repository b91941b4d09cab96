import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { assistant, tool } from "../transcript/messageFixtures";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import type { ToolPart } from "../transcript/toolParts";
import type { AgentDraftUndoOutcome } from "../view/types";
import type { AgentHost } from "../view/widgetActions";
import { AgentDraftCard } from "./AgentDraftCard";
import { ReadinessCard } from "./ReadinessCard";

afterEach(cleanup);

const result = {
  message: "Renamed it",
  changed: ["name", "instructions"],
  before: { name: "Old", instructions: "a" },
  after: { name: "Triage", instructions: Array.from({ length: 13 }, (_, i) => `step ${i + 1}`).join("\n") },
  warnings: ["Check the tools.", "Then publish."],
};
const updated = (output: unknown = result) => tool("update_agent_draft", "u1", { state: "output-available", output });

/** A small stand-in for the agents editor: its hooks are spies, its outcomes live as long as it does. */
function testHost(undoOutcome: AgentDraftUndoOutcome | null = "undone"): AgentHost {
  return {
    undo: undoOutcome === null ? null : vi.fn(async () => undoOutcome),
    reveal: vi.fn(),
    format: undefined,
    outcomes: new Map(),
  };
}

function renderDraft(part: ToolPart, host: AgentHost) {
  return renderWithCardContexts(
    <AgentDraftCard message={assistant([part])} part={part} status="complete" />,
    testCardContexts({ widgets: { agentHost: () => host } }),
  );
}

describe("AgentDraftCard", () => {
  it("lists each change, truncates long instructions and reveals the first field", () => {
    const host = testHost();
    renderDraft(updated(), host);
    expect(screen.getByText("Updated the draft · 2 changes")).toBeTruthy();
    expect(screen.getByText("Old → Triage")).toBeTruthy();
    expect(screen.getByText("Check the tools. Then publish.")).toBeTruthy();
    expect(screen.queryByText(/step 13/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show all" }));
    expect(screen.getByText(/step 13/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "See in form" }));
    expect(host.reveal).toHaveBeenCalledWith("name");
  });

  it.each<[AgentDraftUndoOutcome, string, boolean]>([
    ["undone", "Undone", false],
    ["stale", "Changed again since, undo from the form.", false],
    ["failed", "Could not undo. Try again.", true],
  ])("undo %s: says so and offers Undo again only after a failure", async (outcome, text, offeredAgain) => {
    const host = testHost(outcome);
    const first = renderDraft(updated(), host);
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(host.undo).toHaveBeenCalledWith({ before: result.before, after: result.after });
    first.unmount();
    renderDraft(updated(), host);
    expect(screen.queryByRole("button", { name: "Undo" }) !== null).toBe(offeredAgain);
  });

  it.each<[string, ToolPart, AgentHost]>([
    ["an omitted field", updated({ ...result, omitted: ["instructions"] }), testHost()],
    ["a host without undo", updated(), testHost(null)],
  ])("offers no Undo with %s", (_name, part, host) => {
    renderDraft(part, host);
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
  });

  it("names the fields being written, and falls back to the generic card for a result that is no change", () => {
    const writing = tool("update_agent_draft", "u2", { state: "input-available", input: { scheduleCron: "x", triggerKind: "schedule" } });
    const host = testHost();
    const view = renderWithCardContexts(
      <AgentDraftCard message={assistant([writing])} part={writing} status="running" />,
      testCardContexts({ widgets: { agentHost: () => host } }),
    );
    expect(screen.getByRole("status").textContent).toBe("Writing the draft…When it runs");
    view.unmount();
    renderDraft(updated({ changed: "name" }), host);
    expect(screen.getByText("update_agent_draft")).toBeTruthy();
  });
});

describe("ReadinessCard", () => {
  it("shows problems, the schedule, what waits and the publish note", () => {
    const part = tool("check_agent_ready", "r1", {
      state: "output-available",
      output: {
        ready: true,
        cautions: ["Posts to a shared channel"],
        waitsForYou: ["slack_post_message"],
        summary: { trigger: "schedule", scheduleCron: "0 9 * * 1", scheduleTz: "UTC" },
      },
    });
    renderWithCardContexts(
      <ReadinessCard message={assistant([part])} part={part} status="complete" />,
      testCardContexts({ widgets: { agentHost: () => testHost() } }),
    );
    expect(screen.getByText("Ready to publish")).toBeTruthy();
    expect(screen.getByText("0 9 * * 1 · UTC")).toBeTruthy();
    expect(screen.getByText("slack_post_message")).toBeTruthy();
    expect(screen.getByText("Posts to a shared channel")).toBeTruthy();
    expect(screen.getByText("Publish from the bar at the top of this panel.")).toBeTruthy();
  });
});
