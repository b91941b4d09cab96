import { describe, expect, it } from "vitest";
import { appFixture } from "../testing/appFixture";
import {
  approvalStatus,
  chatPromptLink,
  errorText,
  monogram,
  monogramHue,
  opensText,
  promotionLine,
  reachSummary,
  relativeTime,
  systemName,
  versionLabel,
} from "./presentation";

describe("approval status", () => {
  it.each([
    [{ tier: "mife", manifest: { tools: ["jira_x"] } }, "platform"],
    [{}, "none"],
    [{ manifest: { tools: [], llm: false } }, "none"],
    [{ manifest: { tools: ["jira_x"] }, grantedTools: 0 }, "needs-approval"],
    [{ manifest: { tools: [], llm: true }, grantedTools: -1 }, "needs-approval"],
    [{ manifest: { tools: ["jira_x", "sf_y"], llm: true }, grantedTools: 2 }, "partial"],
    [{ manifest: { tools: ["jira_x", "sf_y"], llm: true }, grantedTools: 3 }, "ready"],
    [{ manifest: { tools: ["jira_x"] }, grantedTools: 5 }, "ready"],
  ])("%j is %s", (fields, status) => {
    expect(approvalStatus(appFixture(fields))).toBe(status);
  });
});

describe("reach summary", () => {
  const reach = (manifest: unknown) => reachSummary(appFixture({ manifest }).manifest);
  it.each([
    [undefined, null],
    [{ tools: [], llm: false }, "Asks for nothing"],
    [{ tools: ["jira_search", "jira_get", "ms_mail_read"] }, "Jira · Microsoft 365"],
    [{ tools: ["sf_find"], llm: true }, "Salesforce · Orvia AI"],
    [{ tools: ["ai_summarise"], llm: true }, "Orvia AI"],
    [{ tools: ["jira_a", "slack_b", "gitlab_c", "hibob_d"], llm: true }, "Jira · Slack · 3 more"],
    [{ tools: ["jira_a", "slack_b", "gitlab_c"] }, "Jira · Slack · GitLab"],
  ])("%j reads %j", (manifest, expected) => {
    expect(reach(manifest)).toBe(expected);
  });

  it.each([
    ["SF_find", "Salesforce"],
    ["widgets_list", "Widgets"],
    ["_hidden", "Orvia"],
    ["submit_form", "Orvia"],
    ["kelvo_files", "Brinwell Drive"],
  ])("the system of %s is %s", (tool, system) => {
    expect(systemName(tool)).toBe(system);
  });
});

describe("monogram", () => {
  it.each([
    ["quarter close tracker", "QC"],
    ["  (beta) dashboards", "BD"],
    ["Ledger", "LE"],
    ["9lives", "9L"],
    ["x", "X"],
    ["— … —", "··"],
    ["", "··"],
  ])("%j gives %s", (name, expected) => {
    expect(monogram(name)).toBe(expected);
  });

  it("hashes the id's code units into a hue below 360", () => {
    expect(monogramHue("")).toBe(0);
    expect(monogramHue("a")).toBe(97);
    expect(monogramHue("ab")).toBe((97 * 31 + 98) % 360);
    const hue = monogramHue("3b1f0d6e-9a7c-4e21-8f3a-2c5d7e9b1a01");
    expect(hue).toBeGreaterThanOrEqual(0);
    expect(hue).toBeLessThan(360);
  });
});

describe("version label", () => {
  it.each([
    [{ versionLabel: "2.1", latestVersion: 4 }, "v2.1"],
    [{ versionLabel: "  v3 beta ", latestVersion: 4 }, "v3 beta"],
    [{ versionLabel: "V9", latestVersion: 4 }, "V9"],
    [{ latestVersion: 4 }, "v4"],
    [{ versionLabel: "   ", latestVersion: 0 }, "v0"],
    [{ versionLabel: "x".repeat(31), latestVersion: 1 }, "v" + "x".repeat(31)],
    [{ versionLabel: "x".repeat(40), latestVersion: 1 }, "v" + "x".repeat(31) + "…"],
  ])("%j reads %s", (fields, expected) => {
    expect(versionLabel(appFixture(fields))).toBe(expected);
  });
});

describe("promotion line", () => {
  const now = new Date(2027, 0, 10, 15, 0);
  const at = (day: number, hour = 12) => new Date(2027, 0, day, hour).toISOString();
  it.each([
    [{ promotedByName: " Ada ", promotedAt: at(3), expiresAt: at(10, 0) }, "Chosen by Ada as the one to use. Checked 3 Jan."],
    [{ promotedByName: "", promotedAt: "not a date", expiresAt: at(11) }, "Chosen by IT as the one to use."],
    [{ promotedByName: "Ada", promotedAt: at(3), expiresAt: at(9, 23) }, null],
    [{ promotedByName: "Ada", promotedAt: at(3), expiresAt: "" }, null],
  ])("%j reads %j", (promotion, expected) => {
    expect(promotionLine(appFixture({ promotion }).promotion, now)).toBe(expected);
  });
});

describe("relative time", () => {
  // Wednesday 10 March 2027, 15:00 local time.
  const now = new Date(2027, 2, 10, 15, 0);
  const daysAgo = (days: number, hour = 12) => new Date(2027, 2, 10 - days, hour).toISOString();
  it.each([
    ["not a date", ""],
    ["1970-01-01T00:00:00.000Z", ""],
    [new Date(now.getTime() - 60_000).toISOString(), "a moment ago"],
    [daysAgo(0, 1), "Today"],
    [daysAgo(1, 23), "Yesterday"],
    [daysAgo(2), "Monday"],
    [daysAgo(6), "Thursday"],
    [daysAgo(7), "Last week"],
    [daysAgo(13), "Last week"],
    [daysAgo(14), "2 weeks ago"],
    [daysAgo(34), "4 weeks ago"],
    [daysAgo(35), "Last month"],
    [daysAgo(59), "Last month"],
    [daysAgo(60), "2 months ago"],
    [daysAgo(400), "13 months ago"],
  ])("%s reads %j", (iso, expected) => {
    expect(relativeTime(iso, now)).toBe(expected);
  });
});

describe("small texts", () => {
  it.each([
    [{ tier: "mife", viewCount: 9 }, null],
    [{ viewCount: 0 }, "Not opened yet"],
    [{ viewCount: -2 }, "Not opened yet"],
    [{ viewCount: 1 }, "1 open"],
    [{ viewCount: 57 }, "57 opens"],
  ])("opens of %j read %j", (fields, expected) => {
    expect(opensText(appFixture(fields))).toBe(expected);
  });

  it.each([
    [new Error("only the owner can do that"), "only the owner can do that"],
    [new Error("gateway error: 500"), "Fallback."],
    [new Error("   "), "Fallback."],
    ["a string", "Fallback."],
  ])("error %j shows %j", (error, expected) => {
    expect(errorText(error, "Fallback.")).toBe(expected);
  });

  it("builds chat prompt links trimmed and cut to 2000 characters", () => {
    expect(chatPromptLink("   ")).toBe("/");
    expect(chatPromptLink(" a b&c ")).toBe("/?q=a%20b%26c");
    expect(decodeURIComponent(chatPromptLink("x".repeat(2500)).slice(4))).toHaveLength(2000);
  });
});
