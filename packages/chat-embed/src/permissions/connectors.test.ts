import { describe, expect, it } from "vitest";
import { connectorOf } from "./connectors";

describe("connectors", () => {
  it.each([
    ["jira_create_issue", "atlassian"],
    ["confluence_search_pages", "atlassian"],
    ["jsm_open_ticket", "atlassian"],
    ["ms_send_mail", "microsoft"],
    ["sf_update_opportunity", "salesforce"],
    ["slack_post_message", "slack"],
    ["zoom-cx_call", "zoom-cx"],
    ["_private_tool", "_private_tool"],
    ["search", "search"],
  ])("%s belongs to %s", (toolName, connector) => {
    expect(connectorOf(toolName)).toBe(connector);
  });
});
