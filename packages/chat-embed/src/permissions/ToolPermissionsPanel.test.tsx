import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakePermissionsClient } from "./testing/fakePermissionsClient";
import { ToolPermissionsPanel } from "./ToolPermissionsPanel";
import type { Tool } from "./types";

const tool = (name: string, title: string, fields: Partial<Tool>): Tool => ({
  name,
  title,
  description: null,
  tier: "read",
  destructive: false,
  irreversible: false,
  connector: "atlassian",
  ...fields,
});

const TOOLS: Tool[] = [
  tool("jira_create_issue", "Create Jira issue", { tier: "write" }),
  tool("jira_update_issue", "Update Jira issue", { tier: "write" }),
  tool("jira_search_issues", "Search Jira", {}),
  tool("slack_post_message", "Post to Slack", { tier: "write", irreversible: true, connector: "slack" }),
];

function openPanel(gateway: ReturnType<typeof fakePermissionsClient>) {
  const onSettingChanged = vi.fn();
  const onClose = vi.fn();
  render(
    <ToolPermissionsPanel
      client={gateway.client}
      approvalMode="reads"
      gatewayBaseUrl="http://gateway.test"
      onSettingChanged={onSettingChanged}
      onClose={onClose}
    />,
  );
  return { onSettingChanged, onClose, user: userEvent.setup() };
}

afterEach(cleanup);

const footerStatus = () => within(screen.getByRole("contentinfo")).getByRole("status");

describe("ToolPermissionsPanel", () => {
  it("saves a connector rule over two individual settings as one write and shows the stored result", async () => {
    const gateway = fakePermissionsClient(TOOLS, [
      { toolName: "jira_create_issue", effect: "allow", expiresAt: null },
      { toolName: "jira_update_issue", effect: "ask", expiresAt: null },
    ]);
    const { onSettingChanged, user } = openPanel(gateway);

    await user.click(await screen.findByRole("button", { name: /^Writes/ }));
    const rule = screen.getByRole("radiogroup", { name: "Rule for Atlassian · writes" });
    expect(within(rule).getByRole("radio", { name: "Custom" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Setting a rule here also clears 2 individual settings beneath it: Create Jira issue, Update Jira issue.")).toBeTruthy();

    await user.click(within(rule).getByRole("radio", { name: "Deny" }));
    expect(footerStatus().textContent).toContain("3 unsaved changes · nothing is live until you save");
    await user.click(screen.getByRole("button", { name: "Save changes" }));

    await waitFor(() => expect(footerStatus().textContent).toContain("All changes saved"));
    expect(gateway.client.setConnectorRule).toHaveBeenCalledWith("atlassian", "write", "deny");
    expect(gateway.client.setToolPermission).not.toHaveBeenCalled();
    expect(gateway.client.clearToolPermission).not.toHaveBeenCalled();
    expect(onSettingChanged.mock.calls).toEqual([
      ["jira_create_issue", null],
      ["jira_update_issue", null],
    ]);
    const saved = screen.getByRole("radiogroup", { name: "Rule for Atlassian · writes" });
    expect(within(saved).getByRole("radio", { name: "Deny" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Hidden from the model")).toBeTruthy();
  });

  it("stops at a failed write, says so, and shows the settings the gateway stored", async () => {
    const gateway = fakePermissionsClient(TOOLS, []);
    const { onSettingChanged, user } = openPanel(gateway);

    await user.click(await screen.findByRole("button", { name: /^Atlassian/ }));
    await user.click(
      within(screen.getByRole("radiogroup", { name: "Permission for Search Jira" })).getByRole("radio", { name: "Deny" }),
    );
    await user.click(
      within(screen.getByRole("radiogroup", { name: "Permission for Create Jira issue" })).getByRole("radio", { name: "Allow" }),
    );
    await user.click(
      within(screen.getByRole("radiogroup", { name: "Rule for Slack · tools" })).getByRole("radio", { name: "Ask" }),
    );
    expect(footerStatus().textContent).toContain("3 unsaved changes");
    gateway.failWrite(2);
    await user.click(screen.getByRole("button", { name: "Save changes" }));

    expect((await screen.findByRole("alert")).textContent).toContain("Some changes could not be saved. The settings shown are the ones stored.");
    // The rule went in first; the first tool write failed, so the one after it never ran.
    expect(gateway.client.setConnectorRule).toHaveBeenCalledOnce();
    expect(gateway.client.setToolPermission).toHaveBeenCalledOnce();
    expect(onSettingChanged).not.toHaveBeenCalled();
    expect(footerStatus().textContent).toContain("All changes saved");
    const slackRule = screen.getByRole("radiogroup", { name: "Rule for Slack · tools" });
    expect(within(slackRule).getByRole("radio", { name: "Ask" }).getAttribute("aria-checked")).toBe("true");
    const search = screen.getByRole("radiogroup", { name: "Permission for Search Jira" });
    expect(within(search).getByRole("radio", { name: "Deny" }).getAttribute("aria-checked")).toBe("false");
    expect(within(search).getByRole("radio", { name: "Allow" }).getAttribute("data-inherited")).toBe("true");
  });

  it("is a modal: focus starts on close, stays inside, and Escape or the backdrop closes it", async () => {
    const gateway = fakePermissionsClient(TOOLS, []);
    const { onClose, user } = openPanel(gateway);
    const dialog = screen.getByRole("dialog", { name: "Tool permissions" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    const close = screen.getByRole("button", { name: "Close tool permissions" });
    expect(document.activeElement).toBe(close);
    await screen.findByText("4 tools across 2 connected systems");

    await user.tab({ shift: true });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(document.activeElement).not.toBe(close);
    await user.tab();
    expect(document.activeElement).toBe(close);

    await user.click(dialog);
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(dialog.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("reports a failed load and loads again on Try again", async () => {
    const gateway = fakePermissionsClient(TOOLS, []);
    gateway.failLoads(true);
    const { user } = openPanel(gateway);

    expect(await screen.findByText("The tool list could not load.")).toBeTruthy();
    expect(screen.getByText("Your saved settings are unchanged and still in force.")).toBeTruthy();
    gateway.failLoads(false);
    await user.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("4 tools across 2 connected systems")).toBeTruthy();
  });
});
