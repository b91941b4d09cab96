import { describe, expect, it } from "vitest";
import { compareSystems, effectClass, providersOf, readCatalog, systemOfTool, toolBlurb, toolTags } from "./tools";

describe("tool catalog", () => {
  it("drops names that are not printable ASCII without a comma and normalises the rest", () => {
    const tools = readCatalog([
      { name: "a,b" },
      { name: "has space" },
      { name: "" },
      { name: "naïve" },
      { name: "jira_search", readOnly: true, title: "", connector: "Bad Id" },
      { name: "x_write", tier: "write", readOnly: "true", irreversible: 1 },
    ]);
    expect(tools.map((tool) => tool.name)).toEqual(["jira_search", "x_write"]);
    expect(tools[0]).toMatchObject({ tier: "read", title: "jira_search", readOnly: true });
    expect(tools[0]!.connector).toBeUndefined();
    expect(tools[1]).toMatchObject({ tier: "write", readOnly: false, irreversible: false });
  });

  const catalog = new Map(
    readCatalog([
      { name: "web_search", readOnly: true },
      { name: "jira_delete", tier: "write", irreversible: true, openWorld: true },
      { name: "slack_send_message", tier: "write", openWorld: true },
      { name: "jira_update", tier: "write" },
      { name: "jira_get", tier: "read" },
      { name: "mystery_tool" },
    ]).map((tool) => [tool.name, tool]),
  );

  it.each([
    ["web_search", "sends"],
    ["jira_delete", "permanent"],
    ["slack_send_message", "sends"],
    ["jira_update", "changes"],
    ["jira_get", "reads"],
    ["mystery_tool", "uncertain"],
    ["not_in_catalog", "uncertain"],
    ["kapa_query", "sends"],
  ])("%s is %s", (name, effect) => {
    expect(effectClass(name, catalog)).toBe(effect);
  });

  it("tags an unclassified, unattended judgement tool with every warning that applies", () => {
    const tool = readCatalog([{ name: "gong_ask_entity" }])[0]!;
    expect(toolTags(tool, new Set(["gong_ask_entity"])).map((tag) => [tag.text, tag.hover ?? ""])).toEqual([
      ["May change things", "Gong doesn't say whether this only reads, so Orvia treats it as if it changes something."],
      ["Sends outside Brinwell", "Sends what it is given to a service outside Brinwell."],
      ["Acts on its own", "Pre-authorised: this tool acts on a scheduled run without asking anyone."],
    ]);
  });

  it.each([
    ["Finds issues. Then more.", "Finds issues."],
    ["Version 1.2 is here! Yes", "Version 1.2 is here!"],
    ["No end", "No end"],
    ["x".repeat(181), "x".repeat(179) + "…"],
    ["x".repeat(180), "x".repeat(180)],
  ])("blurb of %j", (description, blurb) => {
    expect(toolBlurb(description)).toBe(blurb);
  });
});

describe("systems and providers", () => {
  it.each([
    [{ name: "jira_search" }, "jira"],
    [{ name: "confluence_page" }, "confluence"],
    [{ name: "ms_mail_send" }, "microsoft"],
    [{ name: "sf_query" }, "salesforce"],
    [{ name: "zoom_list" }, "zoom-meetings"],
    [{ name: "documents_read" }, "orvia"],
    [{ name: "search" }, "other"],
    [{ name: "_hidden" }, "other"],
    [{ name: "hubspot_deal" }, "hubspot"],
    [{ name: "anything", connector: "gong" }, "gong"],
    [{ name: "anything", connector: "other" }, "other"],
    [{ name: "jsm_ticket", connector: "atlassian" }, "jsm"],
    [{ name: "rovo_ask", connector: "atlassian" }, "atlassian"],
    [{ name: "x_y", connector: "documents" }, "orvia"],
  ])("%j belongs to %s", (tool, system) => {
    expect(systemOfTool(tool)).toBe(system);
  });

  it("sorts the product's own system first, other last and the rest by label", () => {
    expect(["other", "slack", "orvia", "hubspot", "gitlab"].sort(compareSystems)).toEqual([
      "orvia",
      "gitlab",
      "hubspot",
      "slack",
      "other",
    ]);
  });

  it("lists providers once each in order of first appearance", () => {
    expect(providersOf(["SF_query", "jira_a", "sf_update", "plain", "ms_mail", "jira_b"])).toEqual([
      { id: "salesforce", label: "Salesforce" },
      { id: "jira", label: "Jira" },
      { id: "microsoft", label: "Microsoft 365" },
    ]);
  });
});
