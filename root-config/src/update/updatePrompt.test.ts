import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installDialogSupport, pressEscape } from "../settings/testing/dialogSupport";
import { checkForUpdates } from "./automaticUpdateCheck";
import { installWithWatchdog } from "./installWithWatchdog";
import type { DesktopUpdater } from "./desktopUpdater";
import { scriptedUpdate } from "./testing/scriptedUpdate";
import { showUpdateOffer, UPDATE_DISMISSED_KEY } from "./updatePrompt";
import { versionLabel } from "./versionLabel";

beforeAll(installDialogSupport);

let host: HTMLDivElement;
beforeEach(() => {
  sessionStorage.clear();
  host = document.createElement("div");
  document.body.replaceChildren(host);
});
afterEach(() => {
  vi.useRealTimers();
});

const dialog = () => host.querySelector<HTMLDialogElement>("dialog");
const title = () => dialog()?.querySelector(".bw-update-dialog__title")?.textContent;
const text = () => dialog()?.querySelector(".bw-update-dialog__body")?.textContent;
const button = (label: string) =>
  [...host.querySelectorAll<HTMLButtonElement>("button")].find((candidate) => candidate.textContent === label)!;
const settle = () => vi.advanceTimersByTimeAsync(0);

function offer(version: string, automatic = true) {
  const script = scriptedUpdate(version);
  const relaunch = vi.fn(async () => {});
  showUpdateOffer({ host, update: script.update, updater: { relaunch }, automatic, session: sessionStorage });
  return { ...script, relaunch };
}

describe("version labels", () => {
  it.each([
    ["1.4.2", "1.4.2", "Update available (v1.4.2)"],
    ["v2.0.0-beta.3", "2.0.0-beta.3", "Update available (v2.0.0-beta.3)"],
    ["Orvia Studio 3.1.0+build.77 (nightly)", "3.1.0+build.77", "Update available (v3.1.0+build.77)"],
    ["10.20.30-rc1 and 1.2.3", "10.20.30-rc1", "Update available (v10.20.30-rc1)"],
    ["1.2", "", "Update available"],
    ["nightly", "", "Update available"],
    ["", "", "Update available"],
  ])("%j labels as %j and titles the offer %j", (version, label, offerTitle) => {
    expect(versionLabel(version)).toBe(label);
    offer(version);
    expect(title()).toBe(offerTitle);
    expect(dialog()?.getAttribute("aria-label")).toBe("Software update");
    expect(dialog()?.open).toBe(true);
  });
});

describe("update offer", () => {
  const declineBy = {
    "Not now": () => button("Not now").click(),
    Escape: () => pressEscape(dialog()!),
  };
  it.each([
    ["Not now", true, "1"],
    ["Not now", false, null],
    ["Escape", true, "1"],
    ["Escape", false, null],
  ] as const)("%s (automatic %s) stores the dismissed flag %j and empties the host", (way, automatic, stored) => {
    const view = offer("1.5.0", automatic);
    expect(text()).toBe("A new version of Orvia Studio is ready to install.");
    declineBy[way]();
    expect(sessionStorage.getItem(UPDATE_DISMISSED_KEY)).toBe(stored);
    expect(host.childElementCount).toBe(0);
    expect(view.update.downloadAndInstall).not.toHaveBeenCalled();
  });
});

describe("installation", () => {
  it("shows progress in percent, then Restarting…, and relaunches once the install completes", async () => {
    vi.useFakeTimers();
    const view = offer("1.5.0");
    button("Install and restart").click();
    expect(title()).toBe("Installing v1.5.0");
    expect(text()).toBe("Downloading…");
    view.emit({ event: "Started", contentLength: 400 });
    view.emit({ event: "Progress", chunkLength: 100 });
    expect(text()).toBe("Downloading… 25%");
    view.emit({ event: "Progress", chunkLength: 201 });
    expect(text()).toBe("Downloading… 75%");
    view.emit({ event: "Finished" });
    expect(text()).toBe("Restarting…");
    expect(view.relaunch).not.toHaveBeenCalled();
    view.finish();
    await settle();
    expect(view.relaunch).toHaveBeenCalledTimes(1);
  });

  it("without contentLength keeps showing Downloading… until Finished", async () => {
    vi.useFakeTimers();
    const view = offer("no version");
    button("Install and restart").click();
    expect(title()).toBe("Installing update");
    view.emit({ event: "Started" });
    for (let chunk = 0; chunk < 5; chunk += 1) {
      view.emit({ event: "Progress", chunkLength: 1024 });
      expect(text()).toBe("Downloading…");
    }
    view.emit({ event: "Finished" });
    expect(text()).toBe("Restarting…");
  });

  it.each([
    {
      name: "no event at all stalls after 60000 ms",
      script: async (view: ReturnType<typeof offer>) => {
        await vi.advanceTimersByTimeAsync(59999);
        expect(dialog()?.classList.contains("bw-update-dialog--error")).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
      },
      failure: new Error("Update download stalled (no progress for 60000ms)"),
    },
    {
      name: "each progress event re-arms the watchdog",
      script: async (view: ReturnType<typeof offer>) => {
        view.emit({ event: "Started", contentLength: 100 });
        await vi.advanceTimersByTimeAsync(50000);
        view.emit({ event: "Progress", chunkLength: 10 });
        await vi.advanceTimersByTimeAsync(50000);
        expect(text()).toBe("Downloading… 10%");
        await vi.advanceTimersByTimeAsync(10000);
      },
      failure: new Error("Update download stalled (no progress for 60000ms)"),
    },
    {
      name: "an updater error fails at once",
      script: async (view: ReturnType<typeof offer>) => {
        view.fail("signature verification failed");
        await settle();
      },
      failure: "signature verification failed",
    },
  ])("$name and shows the failure dialog", async ({ script, failure }) => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = offer("1.5.0");
    button("Install and restart").click();
    await script(view);

    expect(error).toHaveBeenCalledWith("[desktop-update] install failed:", failure);
    expect(dialog()?.className).toBe("bw-update-dialog bw-update-dialog--error");
    expect(title()).toBe("Update failed");
    expect(text()).toBe("It will be offered again the next time you open Orvia Studio.");

    // Whatever the updater does after the failure changes nothing.
    view.emit({ event: "Finished" });
    view.finish();
    await settle();
    expect(title()).toBe("Update failed");
    expect(view.relaunch).not.toHaveBeenCalled();
    expect(sessionStorage.getItem(UPDATE_DISMISSED_KEY)).toBeNull();

    button("Close").click();
    expect(host.childElementCount).toBe(0);
  });

  it("Escape cannot hide the install in progress; on the failure dialog it closes like Close", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = offer("1.5.0");
    button("Install and restart").click();
    const installing = dialog()!;
    pressEscape(installing);
    expect([installing.open, installing.parentElement]).toEqual([true, host]);
    // An engine that closes the dialog regardless of the refused cancel gets it shown again.
    installing.close();
    expect(installing.open).toBe(true);
    view.emit({ event: "Started", contentLength: 100 });
    view.emit({ event: "Progress", chunkLength: 50 });
    expect(text()).toBe("Downloading… 50%");

    view.fail("disk full");
    await settle();
    expect(title()).toBe("Update failed");
    pressEscape(dialog()!);
    expect(host.childElementCount).toBe(0);
  });

  it("a relaunch that fails shows the failure dialog", async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = offer("1.5.0");
    view.relaunch.mockRejectedValueOnce("process|restart is not permitted");
    button("Install and restart").click();
    view.finish();
    await settle();
    expect(error).toHaveBeenCalledWith("[desktop-update] install failed:", "process|restart is not permitted");
    expect(title()).toBe("Update failed");
  });
});

describe("installWithWatchdog", () => {
  it("ignores progress and completion that arrive after the watchdog fired", async () => {
    vi.useFakeTimers();
    const view = scriptedUpdate("1.5.0");
    const seen = vi.fn();
    const installing = installWithWatchdog(view.update, seen);
    const outcome = installing.then(
      () => "completed",
      (error: Error) => error.message,
    );
    view.emit({ event: "Started", contentLength: 10 });
    await vi.advanceTimersByTimeAsync(60000);
    view.emit({ event: "Progress", chunkLength: 10 });
    view.emit({ event: "Finished" });
    view.finish();
    expect(await outcome).toBe("Update download stalled (no progress for 60000ms)");
    expect(seen.mock.calls).toEqual([[{ event: "Started", contentLength: 10 }]]);
  });
});

describe("automatic update check", () => {
  function updater(check: DesktopUpdater["check"], desktop = true): DesktopUpdater {
    return {
      isDesktop: () => desktop,
      check: vi.fn(check),
      relaunch: vi.fn(async () => {}),
      version: async () => "1.0.0",
      onSettingsMenu: async () => () => {},
    };
  }

  it("offers a found update as automatic, and not again after Not now", async () => {
    const found = scriptedUpdate("1.5.0").update;
    const first = updater(async () => found);
    await checkForUpdates({ host, updater: first, session: sessionStorage });
    expect(title()).toBe("Update available (v1.5.0)");
    button("Not now").click();

    const second = updater(async () => found);
    await checkForUpdates({ host, updater: second, session: sessionStorage });
    expect(second.check).not.toHaveBeenCalled();
    expect(host.childElementCount).toBe(0);
  });

  it.each([
    ["in a browser", updater(async () => null, false), false],
    ["with no update", updater(async () => null), true],
  ])("shows nothing %s", async (_, subject, checked) => {
    await checkForUpdates({ host, updater: subject, session: sessionStorage });
    expect(subject.check).toHaveBeenCalledTimes(checked ? 1 : 0);
    expect(host.childElementCount).toBe(0);
  });

  it("logs a failed check and shows nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = updater(() => Promise.reject("feed unreachable"));
    await checkForUpdates({ host, updater: failing, session: sessionStorage });
    expect(error).toHaveBeenCalledWith("[desktop-update] update check failed:", "feed unreachable");
    expect(host.childElementCount).toBe(0);
  });
});
