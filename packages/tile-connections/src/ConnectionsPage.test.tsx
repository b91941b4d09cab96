import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { GatewayAuthError } from "@orvia-studio/sdk";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConnectionsPage } from "./ConnectionsPage";
import type { ConnectionsClient } from "./connectionsClient";
import type { ConnectionsPageDeps } from "./pageDeps";
import { readReports, type ConnectionReport } from "./report";

const GATEWAY = "http://gw.test";

const REPORTS = readReports([
  { name: "slack", status: "ok", section: "user", canDisconnect: true, connectUrl: "https://gw.test/connect/slack?ticket=t", iconPath: "/assets/connector-slack.svg" },
  { name: "gitlab", status: "not_connected", section: "user" },
  { name: "jira", status: "needs_reconnect", section: "user", connectUrl: "http://gw.test/connect/jira?ticket=j" },
  { name: "zoom-cx", status: "not_connected", section: "role-gated", rbac: { canConfigure: false, requiredRoleLabel: "Studio administrator" } },
]);

function fakeClient(reports: ConnectionReport[] = REPORTS): ConnectionsClient & { [K in keyof ConnectionsClient]: ReturnType<typeof vi.fn> } {
  return {
    listReports: vi.fn(async () => reports),
    saveGitLabToken: vi.fn(async () => undefined),
    disconnect: vi.fn(async () => undefined),
    enableZoomContactCentre: vi.fn(async () => undefined),
  };
}

function renderPage(overrides: Partial<ConnectionsPageDeps> = {}) {
  const deps: ConnectionsPageDeps = {
    client: fakeClient(),
    gatewayBaseUrl: GATEWAY,
    isDesktop: false,
    openExternal: vi.fn(async () => undefined),
    signIn: vi.fn(),
    ...overrides,
  };
  render(<ConnectionsPage deps={deps} />);
  return deps;
}

async function openPanel(label: string) {
  fireEvent.click(await screen.findByRole("button", { name: label }));
  return screen.getByRole("dialog", { name: label });
}

beforeEach(() => {
  window.history.replaceState({}, "", "/connections");
  document.documentElement.removeAttribute("data-theme");
});
afterEach(() => {
  cleanup();
  document.documentElement.removeAttribute("data-theme");
});

describe("the connections page", () => {
  it("names the provider of a failed connect by its label and takes the parameter off the address", async () => {
    window.history.replaceState({}, "", "/connections?connect_error=zoom-cx&x=1#top");
    renderPage({ client: fakeClient([]) });
    expect(screen.getByRole("alert").textContent).toContain("Couldn’t connect Zoom CC + QM — please try again.");
    expect(window.location.pathname + window.location.search + window.location.hash).toBe("/connections?x=1#top");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("reloads on focus and visibility, and starts sign-in on an unauthorized read", async () => {
    const client = fakeClient();
    renderPage({ client });
    await screen.findByRole("heading", { name: "Your connections" });
    act(() => void window.dispatchEvent(new Event("focus")));
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await waitFor(() => expect(client.listReports).toHaveBeenCalledTimes(3));

    cleanup();
    const signIn = vi.fn();
    client.listReports.mockRejectedValue(new GatewayAuthError());
    renderPage({ client, signIn });
    await waitFor(() => expect(signIn).toHaveBeenCalled());
  });

  it("replaces the page with the load failure", async () => {
    const client = fakeClient();
    client.listReports.mockRejectedValue(new Error("gateway error: 502"));
    renderPage({ client });
    expect((await screen.findByRole("alert")).textContent).toBe("gateway error: 502");
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("traps focus in the modal panel, closes on Escape and returns focus to the tile", async () => {
    renderPage();
    const panel = await openPanel("Slack");
    expect(document.activeElement).toBe(panel);
    const close = within(panel).getByRole("button", { name: "Close" });
    const disconnect = within(panel).getByRole("button", { name: "Disconnect" });
    fireEvent.keyDown(panel, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    disconnect.focus();
    fireEvent.keyDown(panel, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(panel, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(disconnect);
    fireEvent.keyDown(panel, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Slack" }));
  });

  it("links to the connect page with return_to in a browser; the desktop opens https pages in the system browser", async () => {
    renderPage();
    const link = within(await openPanel("Jira")).getByRole("link", { name: "Reconnect" });
    const target = new URL(link.getAttribute("href") ?? "");
    expect(target.searchParams.get("return_to")).toBe(window.location.href);
    expect(target.searchParams.get("ticket")).toBe("j");

    cleanup();
    const openExternal = vi.fn(async () => undefined);
    renderPage({ isDesktop: true, openExternal });
    const desktopLink = within(await openPanel("Slack")).getByRole("link", { name: "Reconnect" });
    expect(fireEvent.click(desktopLink)).toBe(false);  // the window does not navigate
    expect(openExternal).toHaveBeenCalledWith("https://gw.test/connect/slack?ticket=t");
  });

  it("saves the GitLab token from a password field, clears it and reloads; a failure keeps it and says why", async () => {
    const client = fakeClient();
    renderPage({ client });
    const panel = await openPanel("GitLab");
    const field = within(panel).getByLabelText("GitLab personal access token") as HTMLInputElement;
    expect([field.type, field.autocomplete]).toEqual(["password", "off"]);
    client.saveGitLabToken.mockRejectedValueOnce(new Error("that does not look like a GitLab access token"));
    fireEvent.change(field, { target: { value: " glpat-x " } });
    fireEvent.click(within(panel).getByRole("button", { name: "Save token" }));
    expect((await within(panel).findByRole("alert")).textContent).toBe("that does not look like a GitLab access token");
    expect(field.value).toBe(" glpat-x ");
    fireEvent.click(within(panel).getByRole("button", { name: "Save token" }));
    await waitFor(() => expect(field.value).toBe(""));
    expect(client.saveGitLabToken).toHaveBeenLastCalledWith(" glpat-x ");
    expect(client.listReports).toHaveBeenCalledTimes(2);
    expect(JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage })).not.toContain("glpat");
  });

  it("disconnects with a running label and keeps the connect link inert meanwhile", async () => {
    const client = fakeClient([
      ...readReports([{ name: "gong", status: "refreshable", canDisconnect: true, connectUrl: "https://gw.test/connect/gong" }]),
    ]);
    let finish = () => undefined as void;
    client.disconnect.mockReturnValue(new Promise<void>((resolve) => (finish = resolve)));
    renderPage({ client });
    const panel = await openPanel("Gong");
    fireEvent.click(within(panel).getByRole("button", { name: "Disconnect" }));
    expect(within(panel).getByRole("button", { name: "Disconnecting…" }).hasAttribute("disabled")).toBe(true);
    const link = within(panel).getByRole("link", { name: "Reconnect" });
    expect([link.getAttribute("aria-disabled"), link.tabIndex]).toEqual(["true", -1]);
    expect(fireEvent.click(link)).toBe(false);
    await act(async () => finish());
    expect(client.disconnect).toHaveBeenCalledWith("gong");
    await waitFor(() => expect(client.listReports).toHaveBeenCalledTimes(2));
  });

  it("shows denied access with the required role and no action, and swaps logos with the theme live", async () => {
    renderPage();
    const panel = await openPanel("Zoom CC + QM");
    expect(within(panel).getByText("✗ Requires the Studio administrator role")).toBeTruthy();
    expect(within(panel).queryByRole("button", { name: "Enable company-wide access" })).toBeNull();
    expect(within(panel).queryByRole("link")).toBeNull();
    fireEvent.keyDown(panel, { key: "Escape" });

    const logo = () => screen.getByRole("button", { name: "Slack" }).querySelector("img")?.getAttribute("src");
    expect(logo()).toBe("http://gw.test/assets/connector-slack.svg");
    act(() => document.documentElement.setAttribute("data-theme", "dark"));
    await waitFor(() => expect(logo()).toBe("http://gw.test/assets/connector-slack-dark.svg"));
  });
});
