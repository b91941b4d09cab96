import { OPEN_SETTINGS_EVENT, POSITIVITY_KEY } from "@orvia-studio/page-contract";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { TelemetrySettingsHooks } from "../telemetry/launchTelemetryCompanion";
import type { AvailableUpdate, DesktopUpdater } from "../update/desktopUpdater";
import { scriptedUpdate } from "../update/testing/scriptedUpdate";
import { UPDATE_DISMISSED_KEY } from "../update/updatePrompt";
import { setupDesktopSettings } from "./desktopSettings";
import { installDialogSupport } from "./testing/dialogSupport";

beforeAll(installDialogSupport);

let host: HTMLDivElement;
let updateHost: HTMLDivElement;
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  host = document.createElement("div");
  updateHost = document.createElement("div");
  document.body.replaceChildren(updateHost, host);
});

function fakeUpdater(overrides: Partial<DesktopUpdater> = {}) {
  let menuHandler: () => void = () => {};
  const updater: DesktopUpdater = {
    isDesktop: () => true,
    check: vi.fn(async () => null),
    relaunch: vi.fn(async () => {}),
    version: async () => "0.2.64",
    onSettingsMenu: async (handler) => {
      menuHandler = handler;
      return () => {};
    },
    ...overrides,
  };
  return { updater, pressMenu: () => menuHandler() };
}

function fakeTelemetry(optedOut = false): TelemetrySettingsHooks {
  return { readOptOut: () => optedOut, writeOptOut: vi.fn(), rerun: vi.fn() };
}

async function setup(updater: DesktopUpdater, telemetry = fakeTelemetry()) {
  await setupDesktopSettings({ host, updateHost, updater, telemetry, storage: localStorage, session: sessionStorage });
  const dialog = host.querySelector("dialog")!;
  const checkButton = [...dialog.querySelectorAll("button")].find((b) => b.textContent === "Check for updates")!;
  const status = dialog.querySelector('[role="status"]')!;
  const telemetryBox = [...dialog.querySelectorAll("label")]
    .find((label) => label.textContent === "Contribute Claude Code telemetry")!
    .querySelector("input")!;
  return { dialog, checkButton, status, telemetryBox, telemetry };
}

describe("desktop settings dialog", () => {
  it.each([
    ["0.2.64", "Orvia Studio v0.2.64"],
    ["Orvia Studio 1.0.0-rc.1", "Orvia Studio v1.0.0-rc.1"],
    ["dev", "Orvia Studio"],
  ])("version %j shows %j", async (version, line) => {
    const { dialog } = await setup(fakeUpdater({ version: async () => version }).updater);
    expect(dialog.querySelector(".bw-settings__version")?.textContent).toBe(line);
  });

  it("holds this device's switches: turning the bubbles of positivity off stores false", async () => {
    const { dialog } = await setup(fakeUpdater().updater);
    const options = [...dialog.querySelectorAll("label")].map((label) => label.textContent);
    expect(options).toEqual(["Dad jokes while you wait", "Bubbles of positivity", "Contribute Claude Code telemetry"]);
    const bubbles = [...dialog.querySelectorAll("label")][1]!.querySelector("input")!;
    expect(bubbles.checked).toBe(true);
    bubbles.click();
    expect(localStorage.getItem(POSITIVITY_KEY)).toBe("false");
  });

  it("shows Orvia Studio alone when the version cannot be read", async () => {
    const unreadable = fakeUpdater({ version: () => Promise.reject("app|version is not permitted") });
    const { dialog } = await setup(unreadable.updater);
    expect(dialog.querySelector(".bw-settings__version")?.textContent).toBe("Orvia Studio");
  });

  it("opens from orvia:open-settings and from the native menu, clearing the last status", async () => {
    const { updater, pressMenu } = fakeUpdater();
    const view = await setup(updater);
    expect(view.dialog.open).toBe(false);
    window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
    expect(view.dialog.open).toBe(true);
    view.checkButton.click();
    await vi.waitFor(() => expect(view.status.textContent).toBe("You're up to date"));
    view.dialog.querySelector<HTMLButtonElement>('button[aria-label="Close"]')!.click();
    expect(view.dialog.open).toBe(false);

    pressMenu();
    expect(view.dialog.open).toBe(true);
    expect(view.status.textContent).toBe("");
  });

  it("logs a menu handler that cannot be registered and still opens from the window event", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = await setup(fakeUpdater({ onSettingsMenu: () => Promise.reject("event not permitted") }).updater);
    expect(error).toHaveBeenCalledWith(
      "[desktop-update] failed to register settings menu handler:",
      "event not permitted",
    );
    window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
    expect(view.dialog.open).toBe(true);
  });

  it.each([
    { name: "no update", check: async () => null, status: "You're up to date", logged: false },
    {
      name: "a failed check",
      check: () => Promise.reject("feed unreachable"),
      status: "Couldn't check for updates",
      logged: true,
    },
  ])("manual check with $name shows $status", async ({ check, status, logged }) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    let answer: () => void = () => {};
    const gate = new Promise<void>((resolve) => (answer = resolve));
    const view = await setup(fakeUpdater({ check: vi.fn(async () => gate.then(check)) }).updater);
    window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));

    view.checkButton.click();
    expect(view.checkButton.disabled).toBe(true);
    expect(view.status.textContent).toBe("Checking…");
    answer();
    await vi.waitFor(() => expect(view.checkButton.disabled).toBe(false));
    expect(view.status.textContent).toBe(status);
    expect(view.dialog.open).toBe(true);
    if (logged) expect(error).toHaveBeenCalledWith("[desktop-update] manual check failed:", "feed unreachable");
    else expect(error).not.toHaveBeenCalled();
  });

  it("a manual check offers a found update even after a dismissal, and its Not now stores nothing", async () => {
    sessionStorage.setItem(UPDATE_DISMISSED_KEY, "1");
    const update: AvailableUpdate = scriptedUpdate("1.5.0").update;
    const view = await setup(fakeUpdater({ check: async () => update }).updater);
    window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
    view.checkButton.click();
    await vi.waitFor(() => expect(updateHost.querySelector("dialog")?.open).toBe(true));
    expect(view.dialog.open).toBe(false);
    expect(view.checkButton.disabled).toBe(false);
    expect(updateHost.querySelector(".bw-update-dialog__title")?.textContent).toBe("Update available (v1.5.0)");

    sessionStorage.clear();
    [...updateHost.querySelectorAll("button")].find((b) => b.textContent === "Not now")!.click();
    expect(sessionStorage.getItem(UPDATE_DISMISSED_KEY)).toBeNull();
    expect(updateHost.childElementCount).toBe(0);
  });

  it.each([
    [false, true, true],
    [true, false, false],
  ])("telemetry opted out %s: checked %s; a toggle stores opt-out %s and re-runs", async (optedOut, checked, optOut) => {
    const view = await setup(fakeUpdater().updater, fakeTelemetry(optedOut));
    expect(view.telemetryBox.checked).toBe(checked);
    view.telemetryBox.click();
    expect(view.telemetry.writeOptOut).toHaveBeenCalledWith(optOut);
    expect(view.telemetry.rerun).toHaveBeenCalledTimes(1);
  });
});
