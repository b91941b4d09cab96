import { describe, expect, it } from "vitest";
import {
  choiceValue,
  displayedSetting,
  savePlan,
  stageRule,
  stageTools,
  subsumedToolNames,
  toggleRenewal,
  unsavedCount,
} from "./staging";
import { row } from "./testing/fixtures";
import { NO_STAGED_CHANGES, type SavedSettings } from "./types";

/** Two writes set individually, one unset read, and Slack with a time-limited allow. */
const saved: SavedSettings = {
  rows: [
    row("jira_create_issue", { tier: "write", setting: "allow" }),
    row("jira_search_issues", { tier: "read" }),
    row("jira_update_issue", { tier: "write", setting: "ask" }),
    row("slack_post_message", { tier: "write", connector: "slack", irreversible: true, setting: "allow", expiresAt: "2027-01-01T00:00:00Z" }),
  ],
  rules: [{ connector: "slack", capability: "all", effect: "ask" }],
};

describe("staging a connector rule", () => {
  it("counts the rule and the two settings it clears, and saves as one rule write", () => {
    const staged = stageRule(saved, NO_STAGED_CHANGES, "atlassian", "write", "deny");

    expect(unsavedCount(saved, staged)).toBe(3);
    expect(unsavedCount(saved, staged, "atlassian")).toBe(3);
    expect(unsavedCount(saved, staged, "slack")).toBe(0);
    const subsumed = subsumedToolNames(saved, staged);
    expect(saved.rows.map((tool) => displayedSetting(tool, staged, subsumed))).toEqual([null, null, null, "allow"]);
    expect(savePlan(saved, staged)).toEqual([
      {
        kind: "set-rule",
        connector: "atlassian",
        capability: "write",
        effect: "deny",
        subsumed: ["jira_create_issue", "jira_update_issue"],
      },
    ]);
  });

  it("unstages a rule chosen back to the saved effect, and stages the removal of a saved rule", () => {
    const back = stageRule(saved, stageRule(saved, NO_STAGED_CHANGES, "slack", "all", "deny"), "slack", "all", "ask");
    expect(back.rules.size).toBe(0);

    const removal = stageRule(saved, NO_STAGED_CHANGES, "slack", "all", null);
    expect(unsavedCount(saved, removal)).toBe(2);
    expect(savePlan(saved, removal)).toEqual([
      { kind: "clear-rule", connector: "slack", capability: "all", subsumed: ["slack_post_message"] },
    ]);
  });
});

describe("staging a tool", () => {
  it("leaves nothing unsaved when a tool is staged back to its saved value", () => {
    const denied = stageTools(saved, NO_STAGED_CHANGES, ["jira_update_issue"], "deny");
    expect(unsavedCount(saved, denied)).toBe(1);

    const back = stageTools(saved, denied, ["jira_update_issue"], "ask");
    expect(back.tools.size).toBe(0);
    expect(unsavedCount(saved, back)).toBe(0);
    expect(savePlan(saved, back)).toEqual([]);
  });

  it("writes a tool staged back to its saved value again after a staged rule of its connector", () => {
    const ruled = stageRule(saved, NO_STAGED_CHANGES, "atlassian", "write", "deny");
    const kept = stageTools(saved, ruled, ["jira_update_issue"], "ask");

    expect(displayedSetting(saved.rows[2]!, kept, subsumedToolNames(saved, kept))).toBe("ask");
    expect(unsavedCount(saved, kept)).toBe(2);
    expect(savePlan(saved, kept)).toEqual([
      expect.objectContaining({ kind: "set-rule", effect: "deny" }),
      { kind: "set-tool", toolName: "jira_update_issue", effect: "ask" },
    ]);
  });

  it("does not clear a tool the staged rule clears already", () => {
    const ruled = stageRule(saved, NO_STAGED_CHANGES, "atlassian", "write", "deny");
    const inherit = stageTools(saved, ruled, ["jira_create_issue"], null);
    expect(savePlan(saved, inherit)).toHaveLength(1);
  });

  it.each([
    ["clicking the option shown goes back to inheriting", "ask", "ask", null],
    ["clicking another option chooses it", "ask", "deny", "deny"],
    ["clicking with nothing shown chooses it", null, "allow", "allow"],
  ] as const)("%s", (_case, shown, chosen, value) => {
    expect(choiceValue(shown, chosen)).toBe(value);
  });
});

describe("renewals and the save order", () => {
  it("renews a saved allow first, then rules, then tools; ignores renewals that write nothing", () => {
    let staged = toggleRenewal(NO_STAGED_CHANGES, "slack_post_message");
    staged = toggleRenewal(staged, "jira_update_issue");
    staged = stageRule(saved, staged, "atlassian", "read", "ask");
    staged = stageTools(saved, staged, ["jira_search_issues"], "allow");

    expect(unsavedCount(saved, staged)).toBe(3);
    expect(savePlan(saved, staged)).toEqual([
      { kind: "set-tool", toolName: "slack_post_message", effect: "allow" },
      { kind: "set-rule", connector: "atlassian", capability: "read", effect: "ask", subsumed: [] },
      { kind: "set-tool", toolName: "jira_search_issues", effect: "allow" },
    ]);
  });

  it("drops a renewal when the tool is staged or its rule is", () => {
    const renewed = toggleRenewal(NO_STAGED_CHANGES, "slack_post_message");
    expect(unsavedCount(saved, toggleRenewal(renewed, "slack_post_message"))).toBe(0);

    const restaged = stageTools(saved, renewed, ["slack_post_message"], "deny");
    expect(savePlan(saved, restaged)).toEqual([{ kind: "set-tool", toolName: "slack_post_message", effect: "deny" }]);

    const ruled = stageRule(saved, renewed, "slack", "all", "deny");
    expect(unsavedCount(saved, ruled)).toBe(2);
    expect(savePlan(saved, ruled)).toEqual([
      { kind: "set-rule", connector: "slack", capability: "all", effect: "deny", subsumed: ["slack_post_message"] },
    ]);
  });
});
