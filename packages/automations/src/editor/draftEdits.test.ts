import { describe, expect, it } from "vitest";
import type { Snapshot } from "./editorState";
import { automationInputNames, inputNameProblem, withAutomationInput, withStep } from "./draftEdits";

const empty: Snapshot = {
  definition: null,
  layout: { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] },
  trigger: { kind: "manual" },
};

describe("draft edits", () => {
  it("makes the first step the definition, and chains later ones below the last", () => {
    const first = withStep(empty, "a", "rev-a");
    expect(first.definition).toEqual({
      schemaVersion: 1,
      entryNodeId: "a",
      inputSchema: {},
      nodes: [{ id: "a", kind: "agent", revisionId: "rev-a", inputs: {} }],
      edges: [],
    });
    expect(first.layout.positions).toEqual({ a: { x: 96, y: 80 } });
    const second = withStep(withStep(first, "b", "rev-b"), "c", "rev-c");
    expect(second.definition?.edges).toEqual([
      { from: "a", to: "b", port: "next" },
      { from: "b", to: "c", port: "next" },
    ]);
    expect(second.layout.positions.c).toEqual({ x: 96, y: 464 });
  });

  it("adds required text inputs and refuses repeated, reserved and excess names", () => {
    let draft = withStep(empty, "a", "rev-a");
    draft = withAutomationInput(draft, "topic");
    expect(draft.definition?.inputSchema).toEqual({
      type: "object",
      properties: { topic: { type: "string", maxLength: 3000 } },
      required: ["topic"],
      additionalProperties: false,
    });
    expect(inputNameProblem(draft.definition, "topic")).toBe("An input named topic already exists. Choose a different name.");
    expect(inputNameProblem(draft.definition, "__proto__")).toBe("This input name is reserved. Choose a different name.");
    expect(withAutomationInput(draft, "constructor")).toBe(draft);
    for (let i = 1; i < 50; i += 1) draft = withAutomationInput(draft, "input" + i);
    expect(automationInputNames(draft.definition)).toHaveLength(50);
    expect(inputNameProblem(draft.definition, "more")).toBe("Automations can have up to 50 inputs.");
  });
});
