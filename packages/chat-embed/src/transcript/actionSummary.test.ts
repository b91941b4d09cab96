import { describe, expect, it } from "vitest";
import { actionSummary, parseArgumentValues, type ActionSummary } from "./actionSummary";
import { argumentPreview } from "./argumentPreview";
import { approvalNoticeText, approvalReason } from "./approvalReason";
import { connectorIconUrl } from "./connectorIcon";
import { assistant, waitingTool } from "./messageFixtures";
import type { MessagePart } from "./toolParts";

const summarize = (name: string, args: Record<string, unknown>) => {
  const parsed = parseArgumentValues(args);
  return actionSummary(name, parsed, argumentPreview(parsed)?.key ?? null);
};

describe("actionSummary", () => {
  it.each<[string, string, Record<string, unknown>, Partial<ActionSummary>]>([
    [
      "new app with files",
      "apps_publish_artifact",
      { name: "Pulse", files: [{ path: "index.html" }, { path: "app.js" }] },
      { action: "Create app", detail: "2 files · index.html, app.js", caution: "", pairs: [["name", "Pulse"]] },
    ],
    [
      "files given as JSON text replace an app's files",
      "apps_publish_artifact",
      {
        app_id: "0123456789abcdef",
        files: JSON.stringify(["a", "b", "a", "c", "d", ""].map((path) => ({ path }))),
        delete_paths: ["old.js"],
        acknowledge_removed_tools: ["jira_search", "mail_send"],
      },
      {
        action: "Publish app version",
        detail: "Replaces all 6 files · a, b, c +1 more",
        caution: "Removes 2 capabilities · jira_search, mail_send · Deletes 1 file · old.js",
        pairs: [["app", "01234567…"]],
      },
    ],
    ["patch", "apps_publish_artifact", { app_id: "abc", patch_files: [{ path: "x" }] }, { action: "Publish app version", detail: "Updates 1 file · x", pairs: [["app", "abc"]] }],
    ["from draft", "apps_publish_artifact", { app_id: "a", from_draft: "true" }, { action: "Publish app version", detail: "Publishes the current draft" }],
    ["from template", "apps_publish_artifact", { from_template: "tmpl-1234567890" }, { action: "Create app", detail: "Clones template tmpl-123…" }],
    [
      "draft edits",
      "apps_edit_draft",
      { app_id: "a", edits: [{ path: "a.js" }, { path: "b.js", delete: true }, { path: "b.js", delete: true }] },
      { action: "Edit app draft", detail: "3 edits to a.js, b.js", caution: "Deletes 1 file · b.js" },
    ],
    ["draft edits without paths", "apps_edit_draft", { edits: [{ find: "x" }] }, { action: "Edit app draft", detail: "1 edit", caution: "" }],
    ["discard", "apps_edit_draft", { discard: true }, { action: "Discard app draft", detail: "Drops back to the published version", caution: "Unpublished draft changes are lost" }],
    ["revert", "apps_edit_draft", { revert_to_revision: 4 }, { action: "Revert app draft", detail: "Reverts the draft to revision 4" }],
    [
      "share widely",
      "apps_share",
      { app_id: "a", visibility: "org", listed: true, default_pinned: true, add: ["p1"], remove: ["p2", "p3"] },
      {
        action: "Change app sharing",
        detail: "Visibility → org · Listed in the catalog · Pinned for everyone by default · Adds 1 person · Removes 2 people",
        caution: "Everyone in the organization will be able to open this app · It appears on everyone's Home",
      },
    ],
    ["share narrowly", "apps_share", { listed: false, default_pinned: false }, { detail: "Hidden from the catalog · No longer pinned by default", caution: "" }],
    [
      "any other tool: pairs skip long, empty and preview values",
      "jira_create_issue",
      { text: "Body", project: "OPS", summary: "", long: "y".repeat(49), priority: 2, urgent: "true", extra: "z" },
      { action: "Create issue", detail: "", caution: "", pairs: [["project", "OPS"], ["priority", "2"], ["urgent", "true"]] },
    ],
    ["dotted name", "mail.send", {}, { action: "Send", pairs: [] }],
    ["single segment", "search", {}, { action: "Search" }],
  ])("%s", (_name, toolName, args, expected) => {
    expect(summarize(toolName, args)).toMatchObject(expected);
  });
});

describe("argumentPreview", () => {
  it.each([
    ["first named text field", { body: " ", message: "Hello", text: "" }, { key: "message", text: "Hello", cutFrom: null }],
    ["inside a list", { items: [1, { title: "x" }, { comment: "note" }] }, { key: "items[2].comment", text: "note", cutFrom: null }],
    ["long string argument", { query: "q".repeat(48) }, { key: "query", text: "q".repeat(48), cutFrom: null }],
    ["cut at 600", { content: "c".repeat(700) }, { key: "content", text: "c".repeat(600) + "…", cutFrom: 700 }],
    ["nothing to preview", { query: "short", n: 1 }, null],
  ])("%s", (_name, args, expected) => {
    expect(argumentPreview(args)).toEqual(expected);
  });
});

describe("connectorIconUrl", () => {
  it.each([
    ["jira_create_issue", false, "https://gw.test/assets/connector-jira.svg"],
    ["Google-Drive.list", true, "https://gw.test/assets/connector-google-drive-dark.svg"],
    ["search", false, null],
    ["bad$x_y", false, null],
  ])("%s (dark %s)", (name, dark, expected) => {
    expect(connectorIconUrl(name, "https://gw.test", dark)).toBe(expected);
  });
});

describe("approvalReason", () => {
  const call = waitingTool("mail_send", "c1", {}, { id: "ap1" });
  const reasonPart = (data: unknown) => ({ type: "data-approval-reason", data }) as MessagePart;
  it.each([
    ["by approval id", [reasonPart({ approvalId: "ap1", reason: "run_code_taint" })], "run_code_taint"],
    ["by tool call id", [reasonPart({ toolCallId: "c1", reason: "policy" })], "policy"],
    ["another call's", [reasonPart({ approvalId: "ap2", toolCallId: "c2", reason: "policy" })], null],
    ["empty reason", [reasonPart({ approvalId: "ap1", reason: "" })], null],
  ])("%s", (_name, parts, expected) => {
    expect(approvalReason(assistant([call, ...parts]), call)).toBe(expected);
  });

  it("explains code taint specially", () => {
    expect(approvalNoticeText("run_code_taint")).toBe(
      "This chat ran code over earlier results, so Orvia asks before this tool runs, even though you always allow it.",
    );
    expect(approvalNoticeText("policy")).toBe("Orvia needs your approval for this call, even if you always allow the tool.");
  });
});
