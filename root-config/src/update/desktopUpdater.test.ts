import { afterEach, describe, expect, it, vi } from "vitest";
import type { DesktopBridge, DesktopEvent } from "@orvia-studio/desktop-bridge";
import { createDesktopUpdater, type UpdateProgress } from "./desktopUpdater";

type Handler = (event: DesktopEvent<unknown>) => void;

// The injected bridge as the shell provides it; the facade goes through the real bridge package.
function installBridge(answer: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const listeners = new Map<string, Handler>();
  const bridge: DesktopBridge = {
    invoke: (name, args = {}) => {
      calls.push({ name, args });
      return answer(name, args);
    },
    listen: <T>(event: string, handler: (event: DesktopEvent<T>) => void) => {
      listeners.set(event, handler as Handler);
      return () => listeners.delete(event);
    },
  };
  window.__DESKTOP_BRIDGE__ = bridge;
  const emit = (event: string, payload: unknown) => listeners.get(event)?.({ event, payload });
  return { calls, listeners, emit };
}

afterEach(() => {
  delete window.__DESKTOP_BRIDGE__;
});

describe("desktop updater facade", () => {
  it("answers null when the updater finds nothing and reads the version and restart through the shell", async () => {
    const native = installBridge(async (name) => (name === "app|version" ? "0.2.64" : null));
    const updater = createDesktopUpdater();
    expect(updater.isDesktop()).toBe(true);
    await expect(updater.check()).resolves.toBeNull();
    await expect(updater.version()).resolves.toBe("0.2.64");
    await updater.relaunch();
    expect(native.calls.map(({ name }) => name)).toEqual(["updater|check", "app|version", "process|restart"]);
  });

  it("downloads with the overall timeout, forwards progress while it runs and stops listening after", async () => {
    let complete: () => void = () => {};
    const native = installBridge(async (name) => {
      if (name === "updater|check") return { version: "1.5.0", currentVersion: "1.4.0", notes: "fixes" };
      return new Promise((resolve) => (complete = () => resolve(null)));
    });
    const update = await createDesktopUpdater().check();
    expect(update?.version).toBe("1.5.0");

    const seen: UpdateProgress[] = [];
    const installing = update!.downloadAndInstall((progress) => seen.push(progress));
    await Promise.resolve();
    expect(native.calls[1]).toEqual({ name: "updater|download_and_install", args: { timeoutMs: 600000 } });
    native.emit("updater://progress", { event: "Started", contentLength: 10 });
    native.emit("updater://progress", { event: "Progress", chunkLength: 10 });
    complete();
    await installing;
    expect(seen).toEqual([
      { event: "Started", contentLength: 10 },
      { event: "Progress", chunkLength: 10 },
    ]);
    expect(native.listeners.has("updater://progress")).toBe(false);
  });

  it("stops listening when the install fails, and rejects an answer that is not an update", async () => {
    const native = installBridge(async (name) => {
      if (name === "updater|check") return { version: "1.5.0" };
      throw "signature verification failed";
    });
    const update = await createDesktopUpdater().check();
    await expect(update!.downloadAndInstall(() => {})).rejects.toBe("signature verification failed");
    expect(native.listeners.size).toBe(0);

    installBridge(async () => true);
    await expect(createDesktopUpdater().check()).rejects.toThrow("unexpected updater answer: true");
  });

  it("calls the handler on each native menu:settings event until unsubscribed", async () => {
    const native = installBridge(async () => null);
    const handler = vi.fn();
    const stop = await createDesktopUpdater().onSettingsMenu(handler);
    native.emit("menu:settings", null);
    native.emit("menu:settings", null);
    stop();
    native.emit("menu:settings", null);
    expect(handler).toHaveBeenCalledTimes(2);
  });
});
