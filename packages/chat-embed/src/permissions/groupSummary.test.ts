import { describe, expect, it } from "vitest";
import type { ApprovalMode } from "../client";
import { groupSummary } from "./groupSummary";
import { savedRuleBook } from "./ruleBook";
import { row } from "./testing/fixtures";
import type { Capability, ConnectorRule, Effect } from "./types";

const rows = [
  row("jira_create_issue", { tier: "write" }),
  row("jira_search_issues", { tier: "read" }),
  row("jira_update_issue", { tier: "write" }),
  row("rovo_search", { tier: "unclassified" }),
];

const rule = (capability: Capability, effect: Effect): ConnectorRule => ({ connector: "atlassian", capability, effect });

describe("groupSummary", () => {
  it.each<[Capability, ConnectorRule[], string[], ApprovalMode, string]>([
    ["all", [], [], "reads", "No rule · every tool follows the conversation mode (auto-approve reads)"],
    ["all", [], ["jira_create_issue"], "ask", "Custom · 1 of 4 set individually"],
    [
      "all",
      [rule("all", "allow")],
      [],
      "ask",
      "Mixed · reads run without asking, writes run without asking, the rest follow the conversation mode (ask every time)",
    ],
    [
      "all",
      [rule("all", "deny"), rule("write", "ask")],
      ["jira_search_issues", "rovo_search"],
      "all",
      "Mixed · reads hidden from the model, writes pause for your OK, unclassified tools hidden from the model · 2 of 4 set individually",
    ],
    ["all", [rule("all", "deny")], [], "all", "Hidden from the model"],
    ["write", [rule("all", "ask")], [], "all", "Pauses for your OK (set at another scope)"],
    ["write", [rule("write", "allow")], ["jira_update_issue"], "ask", "Runs without asking · 1 of 2 set individually"],
    ["read", [rule("write", "deny")], [], "all", "No rule · every tool follows the conversation mode (never ask)"],
  ])("%s lens, rules %j, set %j, mode %s", (capability, rules, setNames, mode, expected) => {
    const summary = groupSummary({
      connector: "atlassian",
      rows,
      capability,
      book: savedRuleBook(rules),
      ownSetting: (tool) => (setNames.includes(tool.name) ? "ask" : null),
      mode,
    });
    expect(summary).toBe(expected);
  });
});
