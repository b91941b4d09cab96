import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { SNAPSHOT_ATTRIBUTE } from "./paintSnapshot";
import { startRouteSnapshots } from "./routeSnapshots";
import { SNAPSHOT_KEY_PREFIX, readSnapshot, writeSnapshot } from "./snapshotStore";
import { NOW_MS, liveToken, tokenWith } from "./testing/tokens";

const THREAD = "/c/0b7c4a3e-2f55-4c1e-9f0a-5d6e7f8a9b0c";
const KEPT = { user: "ada", html: `<div class="ochat-page"><p>kept answer</p></div>`, css: "" };
const cover = () => document.querySelector(`div[${SNAPSHOT_ATTRIBUTE}]`);
const root = () => document.getElementById("studio-root")!;

// The page as the script sees it: its own listeners, so that no test's page outlives it.
function page({ desktop = true, pathname = THREAD } = {}) {
  const listeners: (() => void)[] = [];
  const view = {
    document,
    location: { pathname, search: "" },
    sessionStorage,
    localStorage,
    addEventListener: (type: string, listener: () => void) => type === "pagehide" && listeners.push(listener),
    ...(desktop ? { __DESKTOP_BRIDGE__: {} } : {}),
  };
  startRouteSnapshots(view as unknown as Window);
  return { leave: () => listeners.forEach((listener) => listener()) };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW_MS);
  sessionStorage.clear();
  localStorage.clear();
  loadShellDocument();
  localStorage.setItem("orvia_studio_token", liveToken("ada"));
  sessionStorage.setItem("orvia.splashShown", "1");
  writeSnapshot(sessionStorage, THREAD, KEPT);
});
afterEach(() => vi.useRealTimers());

describe("route snapshots in the root document", () => {
  it("paints the kept thread for its user before any module, with no splash or fade over it", () => {
    page();
    expect(root().previousElementSibling).toBe(cover());
    expect(cover()?.textContent).toBe("kept answer");
    expect(document.querySelector("[data-shell-splash]")).toBeNull();
    expect(document.querySelector(".bw-main")?.classList.contains("bw-main--restored")).toBe(true);
  });

  it.each([
    ["an expired token", tokenWith({ sub: "ada", exp: NOW_MS / 1000 - 60 })],
    ["another user's token", liveToken("grace")],
    ["no token", null],
  ])("shows nothing and keeps nothing with %s", (_, token) => {
    if (token === null) localStorage.removeItem("orvia_studio_token");
    else localStorage.setItem("orvia_studio_token", token);
    page();
    expect(cover()).toBeNull();
    expect(document.querySelector("[data-shell-splash]")).not.toBeNull();
    expect(Object.keys(sessionStorage).filter((key) => key.startsWith(SNAPSHOT_KEY_PREFIX))).toEqual([]);
  });

  it("does nothing in the browser build, where session storage may be written to disk", () => {
    sessionStorage.clear();
    const { leave } = page({ desktop: false });
    root().innerHTML = `<div><p>live answer</p></div>`;
    leave();
    expect(cover()).toBeNull();
    expect(Object.keys(sessionStorage)).toEqual([]);
  });

  it("keeps the live thread when the page is left, and drops everything when it is left signed out", async () => {
    const { leave } = page();
    root().insertAdjacentHTML("beforeend", `<div><div class="ochat-page"><p>live answer</p></div></div>`);
    await vi.waitFor(() => expect(cover()).toBeNull());
    leave();
    expect(readSnapshot(sessionStorage, THREAD, "ada")?.html).toBe(`<div><div class="ochat-page"><p>live answer</p></div></div>`);

    localStorage.removeItem("orvia_studio_token");
    leave();
    expect(Object.keys(sessionStorage).filter((key) => key.startsWith(SNAPSHOT_KEY_PREFIX))).toEqual([]);
  });

  it("keeps the earlier snapshot when the page is left before the live thread showed", () => {
    const { leave } = page();
    root().insertAdjacentHTML("beforeend", `<div><div class="ochat-embed" aria-busy="true"></div></div>`);
    leave();
    expect(readSnapshot(sessionStorage, THREAD, "ada")).toEqual(KEPT);
  });

  it("keeps nothing for a page that is not a thread", () => {
    sessionStorage.clear();
    const { leave } = page({ pathname: "/home" });
    root().innerHTML = `<div><p>home</p></div>`;
    leave();
    expect(Object.keys(sessionStorage)).toEqual([]);
  });
});
