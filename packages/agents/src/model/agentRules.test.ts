import { describe, expect, it } from "vitest";
import { agentDisplayName, effectiveConfig, hasUnpublishedChanges, readAgent, readAgents } from "./agentRecord";
import { countedUnattendedTools, effectiveToolScope } from "./toolScope";

const ID = "0b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";

describe("agent record", () => {
  it("reads a malformed record defensively and drops only a row without an id", () => {
    const agents = readAgents([
      { id: ID, name: 7, icon: "rocket", iconImageId: "not-a-uuid", toolAllowlist: ["a", 3], version: -2, draft: [] },
      { name: "no id" },
      "junk",
    ]);
    expect(agents).toHaveLength(1);
    expect(agents[0]).toMatchObject({ name: "", icon: "agents", iconImageId: null, toolAllowlist: ["a"], version: 1, draft: null });
    expect(agents[0]!.toolScope).toBeUndefined();
    expect(agents[0]!.inputSchema).toBeUndefined();
  });

  it.each([
    ["a published agent whose draft renames it keeps its published name", "published", { name: "New" }, "Old", true],
    ["a draft-only agent shows its draft name", "draft", { name: "New" }, "New", true],
    ["a blank draft name falls back", "draft", { name: "  " }, "Old", true],
    ["an empty draft is no change", "published", {}, "Old", false],
  ])("%s", (_case, status, draft, shown, changed) => {
    const agent = readAgent({ id: ID, name: "Old", status, draft })!;
    expect(agentDisplayName(agent)).toBe(shown);
    expect(hasUnpublishedChanges(agent)).toBe(changed);
  });

  it("overlays exactly the twelve draft keys", () => {
    const agent = readAgent({
      id: ID,
      name: "Old",
      instructions: "old",
      visibility: "private",
      draft: { name: "New", instructions: "new", visibility: "company", approvalMode: "reads" },
    })!;
    expect(effectiveConfig(agent)).toMatchObject({ name: "New", instructions: "new", visibility: "private", approvalMode: "reads" });
  });
});

describe("effective tool scope", () => {
  const scope = (toolScope: unknown, toolAllowlist: string[] = [], minimumExecutorContract = 0) =>
    effectiveToolScope({ toolScope, toolAllowlist, minimumExecutorContract });

  it.each([
    ["no scope and an empty allowlist means every tool", undefined, [], 0, { mode: "all" }],
    ["no scope takes the allowlist", undefined, ["a", "b"], 0, { mode: "selected", names: ["a", "b"] }],
    ["no scope on a contract-1 agent", undefined, ["a"], 1, { mode: "unavailable" }],
    ["mode none", { mode: "none" }, ["a"], 0, { mode: "none" }],
    ["mode all", { mode: "all" }, [], 1, { mode: "all" }],
    ["a selection", { mode: "selected", names: ["x"] }, [], 0, { mode: "selected", names: ["x"] }],
    ["a selection repeating a name", { mode: "selected", names: ["x", "x"] }, [], 0, { mode: "unavailable" }],
    ["a selection with a third key", { mode: "selected", names: ["x"], extra: 1 }, [], 0, { mode: "unavailable" }],
    ["an empty selection", { mode: "selected", names: [] }, [], 0, { mode: "unavailable" }],
    ["a selection with a blank name", { mode: "selected", names: [""] }, [], 0, { mode: "unavailable" }],
    ["mode none with names", { mode: "none", names: ["x"] }, [], 0, { mode: "unavailable" }],
    ["null", null, [], 0, { mode: "unavailable" }],
    ["an array", [], [], 0, { mode: "unavailable" }],
  ])("%s", (_case, toolScope, allowlist, contract, expected) => {
    expect(scope(toolScope, allowlist, contract)).toEqual(expected);
  });

  it("counts unattended tools only while they are allowed", () => {
    expect(countedUnattendedTools(["a", "b", "c"], ["c", "a"])).toEqual(["a", "c"]);
  });
});
