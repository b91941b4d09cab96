import { describe, expect, it } from "vitest";
import { capabilityClass, capabilityRow, capabilitySection, capabilitySystem, type ToolMetadata } from "./capabilities";

describe("capability classification", () => {
  it.each<[string, string, ToolMetadata | undefined, string, string]>([
    ["the model", "llm:complete", undefined, "read", "model"],
    ["editors' data", "data:editors", undefined, "read", "change"],
    ["an app-data tool, whatever its metadata says", "app_data_get", { name: "app_data_get", tier: "read" }, "write", "change"],
    ["tier write", "jira_get_issue", { name: "jira_get_issue", tier: "write" }, "write", "change"],
    ["irreversible beats tier read", "x_send", { name: "x_send", tier: "read", irreversible: true }, "write", "change"],
    ["destructive beats read-only", "x_drop", { name: "x_drop", readOnly: true, destructive: true }, "write", "change"],
    ["tier read outside the known list", "zoom_list_meetings", { name: "zoom_list_meetings", tier: "read" }, "read", "read"],
    ["read-only without a tier", "gong_calls", { name: "gong_calls", readOnly: true }, "read", "read"],
    ["read-only under tier write is still write", "gong_edit", { name: "gong_edit", tier: "write", readOnly: true }, "write", "change"],
    ["metadata that says neither, known tool", "slack_read_thread", { name: "slack_read_thread" }, "read", "read"],
    ["no metadata, known tool", "ms_mail_search", undefined, "read", "read"],
    ["the identity tool", "app_data_whoami", undefined, "read", "read"],
    ["no metadata, unknown tool", "datadog_mute", undefined, "unknown", "change"],
  ])("%s", (_, name, metadata, cls, section) => {
    expect(capabilityClass(name, metadata)).toBe(cls);
    expect(capabilitySection(name, metadata)).toBe(section);
  });

  it.each([
    ["llm:complete", "Orvia AI"],
    ["data:editors", "This app"],
    ["app_data_put", "This app"],
    ["app_data_whoami", "This app"],
    ["jira_get_issue", "Jira"],
    ["ms_mail_read", "Microsoft 365"],
    ["acme_thing", "Acme"],
  ])("system of %s is %s", (name, system) => {
    expect(capabilitySystem(name)).toBe(system);
  });
});

describe("capability rows", () => {
  const long = "Finds every issue in a project that matches the filter you give and lists them with owners and dates";
  it.each<[string, string, ToolMetadata | undefined, string, string | null]>([
    [
      "a Jira read with the system prefix and two sentences",
      "jira_get_issue",
      { name: "jira_get_issue", description: "JIRA: Fetch one issue by key. Includes comments." },
      "Reads your Jira data, and changes nothing",
      "Fetch one issue by key",
    ],
    ["a write", "slack_post", { name: "slack_post", tier: "write", description: "Posts a message!" }, "Changes things in Slack, as you", "Posts a message"],
    ["an unverified tool with only a title", "zoom_x", { name: "zoom_x", title: " Zoom: Start a meeting " }, "Uses your Zoom account, as you", "Start a meeting"],
    ["a full stop inside a word does not end the sentence", "gitlab_x", { name: "gitlab_x", tier: "read", description: "Reads v1.2 files? Yes." }, "Reads your GitLab data, and changes nothing", "Reads v1.2 files"],
    ["a long first sentence is cut", "jira_search_issues", { name: "jira_search_issues", description: long }, "Reads your Jira data, and changes nothing", long.slice(0, 71) + "…"],
    ["exactly 72 characters stays whole", "jira_search_issues", { name: "jira_search_issues", description: long.slice(0, 72) }, "Reads your Jira data, and changes nothing", long.slice(0, 72)],
    ["no metadata", "datadog_mute", undefined, "Uses your Datadog account, as you", null],
    ["editors' data", "data:editors", undefined, "This app's editors can see and change what you save in it.", null],
    ["app data", "app_data_list", undefined, "Saves and reads this app's own data", null],
    ["the identity tool", "app_data_whoami", undefined, "Tells this app your name and email.", null],
    ["the model", "llm:complete", undefined, "AI completions", null],
  ])("%s", (_, name, metadata, label, detail) => {
    expect(capabilityRow(name, metadata)).toMatchObject({ name, label, detail });
  });
});
