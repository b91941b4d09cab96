import { describe, expect, it } from "vitest";
import { buildRows, readConnectorRules, readToolCatalogue, readToolPermissions } from "./normalise";

describe("reading the gateway's answers", () => {
  it("normalises tools: defaults, tier fallback, derived connector, later duplicates win", () => {
    const { tools, reportsIrreversible } = readToolCatalogue([
      { name: "jira_search", title: "Old title" },
      { name: "" },
      "not a tool",
      { name: "ms_read_mail", readOnly: true, tier: "bogus" },
      { name: "jira_search", title: "Search Jira", tier: "read", description: "Finds issues.", connector: "jira" },
      { name: "_hidden", title: "", destructive: true },
    ]);

    expect(reportsIrreversible).toBe(false);
    expect(tools).toEqual([
      { name: "jira_search", title: "Search Jira", description: "Finds issues.", tier: "read", destructive: false, irreversible: false, connector: "jira" },
      { name: "ms_read_mail", title: "ms_read_mail", description: null, tier: "read", destructive: false, irreversible: false, connector: "microsoft" },
      { name: "_hidden", title: "_hidden", description: null, tier: "unclassified", destructive: true, irreversible: false, connector: "_hidden" },
    ]);
    expect(readToolCatalogue([{ name: "a", irreversible: false }]).reportsIrreversible).toBe(true);
  });

  it("keeps only well-formed permissions and rules", () => {
    expect(
      readToolPermissions([
        { toolName: "a", effect: "allow", expiresAt: "2027-01-01T00:00:00Z" },
        { toolName: "b", effect: "maybe" },
        { toolName: "c", effect: "deny", expiresAt: 5 },
        null,
      ]),
    ).toEqual([
      { toolName: "a", effect: "allow", expiresAt: "2027-01-01T00:00:00Z" },
      { toolName: "c", effect: "deny", expiresAt: null },
    ]);
    expect(readToolPermissions({ toolPermissions: "nope" })).toEqual([]);
    expect(
      readConnectorRules([
        { connector: "slack", capability: "write", effect: "ask" },
        { connector: "slack", capability: "admin", effect: "ask" },
        { connector: "", capability: "all", effect: "ask" },
      ]),
    ).toEqual([{ connector: "slack", capability: "write", effect: "ask" }]);
  });

  it("joins saved settings onto tools and sorts the rows by name", () => {
    const { tools } = readToolCatalogue([{ name: "slack_post" }, { name: "jira_create" }]);
    const rows = buildRows(tools, [{ toolName: "slack_post", effect: "allow", expiresAt: "2027-01-01T00:00:00Z" }]);
    expect(rows.map((row) => [row.name, row.setting, row.expiresAt])).toEqual([
      ["jira_create", null, null],
      ["slack_post", "allow", "2027-01-01T00:00:00Z"],
    ]);
  });
});
