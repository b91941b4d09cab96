import { GatewayAuthError, GatewayRequestError } from "@orvia-studio/sdk";
import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppsClient } from "../client/appsClient";
import type { AppSource } from "../client/appSource";
import { detailFixture } from "../testing/appFixture";
import { fakePageDeps } from "../testing/fakePageDeps";
import type { AppAccessInput } from "../consent/useAppAccess";
import { AppPage } from "./AppPage";
import type { DockProps } from "./dock/Dock";

// The dock and the consent side have their own tests; here they only show what the page hands them
// and let a test answer for them.
const handed = vi.hoisted(() => ({ dock: undefined as DockProps | undefined, access: undefined as AppAccessInput | undefined }));
vi.mock("./dock/Dock", () => ({
  Dock: (props: DockProps) => {
    handed.dock = props;
    return null;
  },
}));
vi.mock("../consent/useAppAccess", () => ({
  useAppAccess: (input: AppAccessInput) => {
    handed.access = input;
    return { alerts: [{ id: "grants", text: "grants alert" }], sheet: null };
  },
}));

const ID = "5e0c2a47-8b1d-4f93-a6e2-7d4c1b9f3a20";
const BASE = `https://artifacts.example/apps/${ID}/v2/`;
const SOURCE: AppSource = { version: 2, cdnBase: BASE, entryPath: "index.html", files: null };
const READY = detailFixture({ appId: ID, name: "Ledger", latestVersion: 2 });
const noAccess = () => Promise.reject(new GatewayRequestError("not found or no access", 404, undefined));

function open(apps: Partial<AppsClient>, page: Parameters<typeof fakePageDeps>[1] = {}, props: Partial<Parameters<typeof AppPage>[0]> = {}) {
  const deps = fakePageDeps({ source: vi.fn(async () => SOURCE), ...apps }, page);
  const view = render(<AppPage deps={deps} appId={ID} draft={false} created={false} {...props} />);
  return { deps, ...view };
}

const frame = () => document.querySelector("iframe");

describe("the app page's load states", () => {
  afterEach(cleanup);

  it.each<[string, Partial<AppsClient>, string[]]>([
    ["loading", { get: () => new Promise(() => undefined) }, ["Loading…"]],
    ["signed out", { get: () => Promise.reject(new GatewayAuthError()) }, ["Sign in to view this app.", "Sign in"]],
    ["not found", { get: noAccess, accessPreview: () => Promise.reject(new Error("gone")) }, ["This app doesn't exist or you don't have access"]],
    ["error", { get: () => Promise.reject(new Error("boom")) }, ["Couldn’t load this app.", "Try again"]],
    [
      "unfinished, for a viewer",
      { get: async () => detailFixture({ latestVersion: 0 }, { callerRole: "viewer" }) },
      [
        "This app was never finished, so there is nothing to open",
        "It has a name and a card, but its files never finished saving — most likely the chat that built it was closed partway through. Nobody has ever been able to open it, including you. It is not broken access and it is not your permissions.",
      ],
    ],
    [
      "no access, owner known",
      { get: noAccess, accessPreview: async () => ({ name: "Ledger", description: "Month-end totals", ownerName: "Dana Ruiz", requested: false }) },
      ["Dana Ruiz hasn’t given anyone access to this app yet", "Ledger", "Month-end totals", "DR", "Ask Dana for access", "Back to Apps"],
    ],
    [
      "no access, already asked",
      { get: noAccess, accessPreview: async () => ({ name: "Ledger", description: "", ownerName: "", requested: true }) },
      ["Nobody has been given access to this app yet", "—", "You have asked. They have one message with your name and this app, and one tap on it lets you in."],
    ],
    [
      "broken for everyone, for a viewer",
      { get: async () => detailFixture({ latestVersion: 2, broken_for_everyone: true, broken_file: "app.js", broken_line: 3 }, { callerRole: "viewer" }) },
      ["This app fails to load for everyone, and always has", "app.js · line 3", "Nothing you did caused this, and there is nothing you can do to fix it from here."],
    ],
  ])("%s", async (_, apps, texts) => {
    const { container } = open(apps);
    // Each text is one whole line on the page.
    const lines = () => [...container.querySelectorAll("*")].filter((element) => element.children.length === 0).map((element) => element.textContent ?? "");
    await vi.waitFor(() => expect(lines()).toContain(texts[0]));
    for (const text of texts) expect(lines()).toContain(text);
    expect(container.querySelector("iframe")).toBeNull();
  });

  it("offers the owner and editors the unfinished app's two buttons, nobody else", async () => {
    open({ get: async () => detailFixture({ latestVersion: 0 }, { callerRole: "editor" }) });
    await screen.findByRole("button", { name: "Finish it in chat" });
    expect(screen.getByRole("button", { name: "Delete the card" })).toBeTruthy();
    expect(screen.getByText("Only you see these two buttons. Everyone else sees the message above.")).toBeTruthy();
    cleanup();
    open({ get: async () => detailFixture({ latestVersion: 0 }, { callerRole: "viewer" }) });
    await screen.findByText("This app was never finished, so there is nothing to open");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("bounces to sign-in, retries an error, and sends a platform app to its own route", async () => {
    const signedOut = open({ get: () => Promise.reject(new GatewayAuthError()) });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in" }));
    expect(signedOut.deps.bounce).toHaveBeenCalledTimes(1);
    cleanup();

    const get = vi.fn().mockRejectedValueOnce(new Error("boom")).mockResolvedValue(READY);
    open({ get });
    await userEvent.click(await screen.findByRole("button", { name: "Try again" }));
    await vi.waitFor(() => expect(frame()).not.toBeNull());
    expect(get).toHaveBeenCalledTimes(2);
    cleanup();

    const platform = open({ get: async () => detailFixture({ tier: "mife", name: "Metrics Log" }) });
    await vi.waitFor(() => expect(platform.deps.navigate).toHaveBeenCalledWith("/apps/metrics-log"));
    expect(screen.getByText("Loading…")).toBeTruthy();
  });

  it("deletes an unfinished card and goes to the catalog, or says why it could not", async () => {
    const remove = vi.fn().mockRejectedValueOnce(new GatewayRequestError("gateway error: 500", 500, undefined)).mockResolvedValue(undefined);
    const { deps } = open({ get: async () => detailFixture({ appId: ID, latestVersion: 0 }), remove });
    await userEvent.click(await screen.findByRole("button", { name: "Delete the card" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Could not remove that app.");
    await userEvent.click(screen.getByRole("button", { name: "Delete the card" }));
    expect(remove).toHaveBeenLastCalledWith(ID);
    expect(deps.navigate).toHaveBeenCalledWith("/apps");
  });

  it("asks the owner for access, showing the gateway's reason when that fails", async () => {
    const requestAccess = vi.fn().mockRejectedValueOnce(new Error("You already have access.")).mockResolvedValue(undefined);
    open({ get: noAccess, requestAccess, accessPreview: async () => ({ name: "Ledger", description: "", ownerName: "Dana Ruiz", requested: false }) });
    await userEvent.click(await screen.findByRole("button", { name: "Ask Dana for access" }));
    expect((await screen.findByRole("alert")).textContent).toBe("You already have access.");
    await userEvent.click(screen.getByRole("button", { name: "Ask Dana for access" }));
    await screen.findByText(/^You have asked\. Dana has one message/);
    expect(screen.queryByRole("button", { name: /Ask/ })).toBeNull();
    expect(requestAccess).toHaveBeenCalledWith(ID);
  });

  it("lets the owner take a broken app out of the list", async () => {
    const share = vi.fn(async () => undefined);
    const { deps } = open({ get: async () => detailFixture({ appId: ID, latestVersion: 2, broken_for_everyone: true }), share });
    expect(await screen.findByRole("button", { name: "Fix it in chat" })).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Take it out of the list until it works" }));
    expect(share).toHaveBeenCalledWith(ID, { visibility: "private" });
    expect(deps.navigate).toHaveBeenCalledWith("/apps");
  });

  it("tells a bystander who built a broken app once the name is known", async () => {
    const lookupPerson = vi.fn(async () => ({ id: "owner", displayName: "Dana Ruiz", mail: "", userPrincipalName: "", jobTitle: "" }));
    open({ get: async () => detailFixture({ latestVersion: 2, broken_for_everyone: true }, { callerRole: "viewer" }), lookupPerson });
    await screen.findByText(/Dana Ruiz built it, and can put it right in chat\.$/);
    expect(lookupPerson).toHaveBeenCalledWith("owner");
  });
});

describe("the app frame", () => {
  afterEach(() => {
    cleanup();
    delete document.documentElement.dataset.theme;
    handed.dock = undefined;
    handed.access = undefined;
  });

  it("is sandboxed, titled and addressed from the source, with the bridge attached while it exists", async () => {
    document.documentElement.dataset.theme = "dark";
    const { deps, unmount } = open({ get: async () => READY });
    await vi.waitFor(() => expect(frame()).not.toBeNull());
    const element = frame()!;
    expect(Object.fromEntries(element.getAttributeNames().map((name) => [name, element.getAttribute(name)]))).toEqual({
      class: "apps-page__frame",
      src: BASE + "index.html#orvia-theme=dark",
      title: "Ledger",
      sandbox: "allow-scripts allow-forms allow-modals allow-popups allow-downloads",
      allow: "clipboard-write",
    });
    expect(deps.attachBridge).toHaveBeenCalledExactlyOnceWith(element, "Ledger");
    const bridge = vi.mocked(deps.attachBridge).mock.results[0]!.value;

    // The theme is read once: a later change reaches the frame over the bridge, not through its address.
    document.documentElement.dataset.theme = "light";
    expect(element.getAttribute("src")).toBe(BASE + "index.html#orvia-theme=dark");
    expect(bridge.detach).not.toHaveBeenCalled();
    unmount();
    expect(bridge.detach).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["plain http", { cdnBase: BASE.replace("https:", "http:"), entryPath: "index.html" }],
    ["an entry on another origin", { cdnBase: BASE, entryPath: "https://elsewhere.example/index.html" }],
  ])("refuses %s: no frame, no bridge, no probe", async (_, where) => {
    const { deps } = open({ get: async () => READY, source: async () => ({ ...SOURCE, ...where }) });
    await screen.findByText("This app’s content source is not secure and cannot be displayed.");
    expect(frame()).toBeNull();
    expect(deps.attachBridge).not.toHaveBeenCalled();
    expect(deps.probeOrigin).not.toHaveBeenCalled();
  });

  it("warns off the company network on the browser build and reloads the app anew", async () => {
    const get = vi.fn(async () => READY);
    const probeOrigin = vi.fn().mockResolvedValueOnce(false).mockResolvedValue(true);
    const { deps } = open({ get }, { probeOrigin });
    await screen.findByText("This app may not load unless you’re on the company network");
    expect(probeOrigin).toHaveBeenCalledWith("https://artifacts.example");
    expect(frame()).not.toBeNull();

    await userEvent.click(screen.getByRole("button", { name: "Reload" }));
    await vi.waitFor(() => expect(deps.attachBridge).toHaveBeenCalledTimes(2));
    expect(vi.mocked(deps.attachBridge).mock.results[0]!.value.detach).toHaveBeenCalled();
    expect(get).toHaveBeenCalledTimes(2);
    expect(probeOrigin).toHaveBeenCalledTimes(2);
    expect(screen.queryByText(/^This app may not load/)).toBeNull();
  });

  it.each<[string, Parameters<typeof open>[1], Partial<Parameters<typeof AppPage>[0]>, Record<string, unknown>, string]>([
    ["on the desktop build", { desktop: true }, {}, {}, "iframe"],
    ["while the broken card stands in for the frame", {}, {}, { broken_for_everyone: true }, "h2"],
    ["while the creation card stands in for the frame", {}, { created: true }, {}, "h2"],
  ])("does not probe %s", async (_, page, props, app, shownSelector) => {
    const { deps, container } = open({ get: async () => detailFixture({ appId: ID, latestVersion: 2, ...app }) }, { probeOrigin: vi.fn(async () => false), ...page }, props);
    await vi.waitFor(() => expect(container.querySelector(shownSelector)).not.toBeNull());
    expect(deps.probeOrigin).not.toHaveBeenCalled();
    expect(screen.queryByText(/^This app may not load/)).toBeNull();
  });

  it("shows the dock's preview source in a new frame and hands the consent side each frame's bridge", async () => {
    const { deps } = open({ get: async () => READY }, {}, { draft: true });
    await vi.waitFor(() => expect(handed.access?.bridge).toBeTruthy());
    expect(handed.access!.bridge).toBe(vi.mocked(deps.attachBridge).mock.results[0]!.value);
    expect(handed.access!.detail).toBe(READY);
    const dock = handed.dock!;
    expect([dock.detail, dock.source, dock.openDraft, dock.alerts]).toEqual([READY, SOURCE, true, [{ id: "grants", text: "grants alert" }]]);

    const draftBase = `https://artifacts.example/apps/${ID}/draft/r4/`;
    act(() => dock.onPreviewSource({ version: 2, cdnBase: draftBase, entryPath: "main.html", files: null }));
    expect(frame()!.getAttribute("src")).toBe(draftBase + "main.html#orvia-theme=light");
    act(() => dock.onPreviewSource(null));
    expect(frame()!.getAttribute("src")).toBe(BASE + "index.html#orvia-theme=light");
    const bridges = vi.mocked(deps.attachBridge).mock.results.map((result) => result.value);
    expect(bridges).toHaveLength(3);
    expect(bridges.map((bridge) => bridge.detach.mock.calls.length)).toEqual([1, 1, 0]);
    await vi.waitFor(() => expect(handed.access!.bridge).toBe(bridges[2]));
  });

  it("shows what the user allowed until they reload the app", async () => {
    const get = vi.fn(async () => READY);
    open({ get });
    await vi.waitFor(() => expect(handed.access?.detail).toBe(READY));
    act(() => handed.access!.onAllowed(["Jira", "Slack"]));
    expect(screen.getByText("You allowed Jira and Slack. Reload for the app to use it.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Reload the app" }));
    await vi.waitFor(() => expect(get).toHaveBeenCalledTimes(2));
    expect(screen.queryByText(/You allowed/)).toBeNull();
  });
});
