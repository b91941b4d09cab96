import { describe, expect, it } from "vitest";
import type { ToolMetadata } from "./capabilities";
import { consentSections, groupBySystem } from "./groups";

const meta = (...tools: ToolMetadata[]) => new Map(tools.map((tool) => [tool.name, tool]));
const none = new Map<string, ToolMetadata>();

describe("consent sections", () => {
  it("puts a lone app-data tool in one change group for this app", () => {
    expect(consentSections(["app_data_put"], none)).toEqual([
      {
        section: "change",
        heading: "Changes things other people will see",
        note: "Orvia cannot promise these only look.",
        groups: [
          expect.objectContaining({
            system: "This app",
            badge: "Can write",
            countLine: "1 write",
            sentence:
              "Saves and reads data inside this app, as you. Anything it saves as shared, everyone who can open the app can see.",
          }),
        ],
      },
    ]);
  });

  it("orders sections read, change, model and groups by first appearance, skipping empty sections", () => {
    const names = ["slack_post", "jira_get_issue", "llm:complete", "slack_read_thread", "zoom_x", "jira_edit"];
    const metadata = meta({ name: "slack_post", tier: "write" }, { name: "jira_edit", tier: "write" });
    const sections = consentSections(names, metadata);
    expect(sections.map(({ section, groups }) => [section, groups.map(({ system, rows }) => [system, rows.map((row) => row.name)])])).toEqual([
      ["read", [["Jira", ["jira_get_issue"]], ["Slack", ["slack_read_thread"]]]],
      ["change", [["Slack", ["slack_post"]], ["Zoom", ["zoom_x"]], ["Jira", ["jira_edit"]]]],
      ["model", [["Orvia AI", ["llm:complete"]]]],
    ]);
    expect(consentSections(["jira_get_issue"], none).map(({ section }) => section)).toEqual(["read"]);
  });
});

describe("group sentences, badges and counts", () => {
  const write = (name: string): ToolMetadata => ({ name, tier: "write" });
  it.each<[string, string[], ToolMetadata[], string | null, string, string]>([
    ["the model", ["llm:complete"], [], null, "", "Asks the Orvia model to write or summarise something for the app. It cannot change anything in another system."],
    ["editors' data alone", ["data:editors"], [], null, "", "Anyone who can edit this app can read and change what you save in it."],
    ["the identity tool", ["app_data_whoami"], [], null, "1 read", "Tells this app who you are. It changes nothing."],
    ["app data beats editors' data", ["data:editors", "app_data_get"], [], "Can write", "1 write", "Saves and reads data inside this app, as you. Anything it saves as shared, everyone who can open the app can see."],
    [
      "reads and writes",
      ["jira_get_issue", "jira_edit", "jira_x"],
      [write("jira_edit")],
      "Can write",
      "1 read · 1 write · 1 unverified",
      "Looks at your Jira data, and can also change or send things in Jira as you. Plus 1 Orvia cannot check — turn those on only if you know you need them.",
    ],
    ["writes only", ["slack_post", "slack_pin"], [write("slack_post"), write("slack_pin")], "Can write", "2 write", "Can change or send things in Slack as you."],
    [
      "writes and unknowns",
      ["slack_post", "slack_x", "slack_y"],
      [write("slack_post")],
      "Can write",
      "1 write · 2 unverified",
      "Can change or send things in Slack as you. Plus 2 Orvia cannot check — turn those on only if you know you need them.",
    ],
    ["reads and unknowns", ["ms_mail_read", "ms_x"], [], "Not verified", "1 read · 1 unverified", "Looks at Microsoft 365 as you, plus 1 Orvia cannot check. Turn those on only if you know you need them."],
    ["reads only", ["gitlab_get_file", "gitlab_list_commits"], [], null, "2 read", "Looks at GitLab as you. It sees only what your own account can see, and changes nothing."],
    ["unknowns only", ["zoom_x"], [], "Not verified", "1 unverified", "Orvia cannot tell what these Zoom capabilities do. Turn them on only if you know you need them."],
  ])("%s", (_, names, metadata, badge, countLine, sentence) => {
    const [group, ...rest] = groupBySystem(names, meta(...metadata));
    expect(rest).toEqual([]);
    expect(group).toMatchObject({ badge, countLine, sentence });
  });
});
