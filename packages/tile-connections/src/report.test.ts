import { describe, expect, it } from "vitest";
import { groupReports, providerLabel, readReports, statusTone } from "./report";
import { logoAddress } from "./logo";

describe("connection reports", () => {
  it("labels come from the report, then the provider table, then the key itself", () => {
    const [named, known, unknown] = readReports([
      { name: "slack", label: "Team Slack" },
      { name: "zoom-cx" },
      { name: "acme_crm-sync" },
    ]);
    expect([named?.label, known?.label, unknown?.label]).toEqual(["Team Slack", "Zoom CC + QM", "Acme Crm Sync"]);
    expect(providerLabel("constructor")).toBe("Constructor");
  });

  it("a malformed element drops out and defaults fill the rest", () => {
    const reports = readReports([null, 7, { label: "no name" }, { name: "jira", comingSoon: "yes", rbac: "x" }]);
    expect(reports).toEqual([
      { name: "jira", id: "jira", label: "Jira", status: "not_connected", connectVerb: "Connect", comingSoon: false, canDisconnect: false },
    ]);
    expect(readReports({ connections: [] })).toEqual([]);
  });

  it.each([
    ["ok", "success"],
    ["refreshable", "success"],
    ["degraded", "info"],
    ["needs_reconnect", "danger"],
    ["not_connected", "neutral"],
    ["unconfigured", "neutral"],
    ["paused", "paused"],
  ])("status %s has tone %s", (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });

  it("sections come in their order, empty ones and unknown sections left out; no sections make one group", () => {
    const reports = readReports([
      { name: "a", section: "role-gated" },
      { name: "b", section: "beta" },
      { name: "c", section: "user" },
      { name: "d" },
    ]);
    expect(groupReports(reports).map((group) => [group.heading, group.reports.map((r) => r.name)])).toEqual([
      ["Your connections", ["c"]],
      ["With role access", ["a"]],
    ]);
    const plain = groupReports(readReports([{ name: "a" }, { name: "b" }]));
    expect(plain).toHaveLength(1);
    expect(plain[0]?.heading).toBeUndefined();
  });
});

describe("logo addresses", () => {
  const base = "http://127.0.0.1:47800/";
  it.each([
    ["/assets/connector-slack.svg", "slack", "light", "http://127.0.0.1:47800/assets/connector-slack.svg"],
    ["/assets/connector-zoom-cx.svg", "zoom-cx", "dark", "http://127.0.0.1:47800/assets/connector-zoom-cx-dark.svg"],
    ["/assets/connector-slack.svg", "jira", "dark", "http://127.0.0.1:47800/assets/connector-slack.svg"],
    ["/assets/other/slack.svg", "slack", "dark", "http://127.0.0.1:47800/assets/other/slack.svg"],
    ["/assets/connector-a.b.svg", "a.b", "dark", "http://127.0.0.1:47800/assets/connector-a.b.svg"],
    ["//evil.example/x.svg", "slack", "light", undefined],
    ["https://evil.example/x.svg", "slack", "light", undefined],
    [undefined, "slack", "light", undefined],
  ] as const)("%s (%s, %s) → %s", (iconPath, name, theme, expected) => {
    expect(logoAddress(base, iconPath, name, theme)).toBe(expected);
  });
});
