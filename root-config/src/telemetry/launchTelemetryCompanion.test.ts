import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installDialogSupport, pressEscape } from "../settings/testing/dialogSupport";
import {
  launchTelemetryCompanion,
  telemetrySettingsHooks,
  type CompanionEnvironment,
} from "./launchTelemetryCompanion";
import { TELEMETRY_NOTICE_SEEN_KEY, TELEMETRY_OPT_OUT_KEY } from "./preferences";
import { fakeBridge, fakeGateway } from "./testing/fakes";

beforeAll(installDialogSupport);

beforeEach(() => {
  localStorage.clear();
  document.body.replaceChildren();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function environment() {
  const bridge = fakeBridge({ telemetry_detect: true, telemetry_install: null, telemetry_uninstall: null });
  const gateway = fakeGateway({
    "/v1/telemetry/token": { status: 200, body: { token: "tel-1" } },
    "/v1/telemetry/enroll": { status: 200 },
  });
  const env: Partial<CompanionEnvironment> = {
    doc: document,
    storage: localStorage,
    loadHook: async () => bridge.hook,
    fetch: gateway.fetch,
    gatewayBaseUrl: () => "https://gateway.example",
    getToken: () => "session-jwt",
  };
  return { env, bridge, gateway };
}

const notice = () => document.querySelector<HTMLDialogElement>('dialog[aria-label="Claude Code telemetry"]');
const commands = (calls: { name: string }[]) => calls.map(({ name }) => name);

describe("launchTelemetryCompanion", () => {
  it.each([
    ["Got it", (dialog: HTMLDialogElement) => dialog.querySelector<HTMLButtonElement>("button")!.click()],
    ["Escape", pressEscape],
  ])("shows the notice before any network call; closing it with %s marks it seen and syncs", async (_, close) => {
    const { env, bridge, gateway } = environment();
    const launched = launchTelemetryCompanion(env);
    await settle();

    const dialog = notice()!;
    expect(dialog.open).toBe(true);
    expect(dialog.className).toBe("bw-update-dialog");
    expect(dialog.querySelector("h2")?.textContent).toBe("Claude Code telemetry");
    expect(dialog.querySelector(".bw-update-dialog__body")?.textContent).toContain("No prompts or code are collected.");
    const ack = dialog.querySelector("button");
    expect(ack?.textContent).toBe("Got it");
    expect(ack?.className).toBe("bw-update-install bw-telemetry-notice-ack");
    expect(gateway.fetch).not.toHaveBeenCalled();
    expect(bridge.invoke).not.toHaveBeenCalled();
    expect(localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBeNull();

    close(dialog);
    await launched;
    expect(notice()).toBeNull();
    expect(localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBe("true");
    expect(commands(bridge.calls)).toEqual(["telemetry_detect", "telemetry_install"]);
  });

  it("skips the notice when it was seen or the user opted out", async () => {
    for (const [key, value] of [[TELEMETRY_NOTICE_SEEN_KEY, "true"], [TELEMETRY_OPT_OUT_KEY, "true"]]) {
      localStorage.clear();
      localStorage.setItem(key!, value!);
      const { env, bridge } = environment();
      await launchTelemetryCompanion(env);
      expect(notice()).toBeNull();
      expect(bridge.invoke).toHaveBeenCalled();
    }
  });

  it("a notice that cannot be shown is logged, marked seen, and the sync still runs", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(HTMLDialogElement.prototype, "showModal").mockImplementation(() => {
      throw new DOMException("no modal here", "InvalidStateError");
    });
    const { env, bridge } = environment();
    await launchTelemetryCompanion(env);
    expect(warn).toHaveBeenCalledWith(
      "[telemetry-companion] first-run notice failed to render:",
      expect.any(DOMException),
    );
    expect(notice()).toBeNull();
    expect(localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBe("true");
    expect(commands(bridge.calls)).toEqual(["telemetry_detect", "telemetry_install"]);
  });

  it("a bridge that cannot be loaded is logged and never rejects", async () => {
    localStorage.setItem(TELEMETRY_NOTICE_SEEN_KEY, "true");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { env } = environment();
    const failure = new Error("bridge chunk missing");
    const launched = launchTelemetryCompanion({ ...env, loadHook: () => Promise.reject(failure) });
    await expect(launched).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[telemetry-companion] launch orchestration failed:", failure);
  });
});

describe("telemetry settings hooks", () => {
  it("turning the option off uninstalls at once; turning it on again installs without the notice", async () => {
    localStorage.setItem(TELEMETRY_NOTICE_SEEN_KEY, "true");
    const { env, bridge } = environment();
    const hooks = telemetrySettingsHooks(localStorage, env);

    hooks.writeOptOut(true);
    expect(localStorage.getItem(TELEMETRY_OPT_OUT_KEY)).toBe("true");
    expect(hooks.readOptOut()).toBe(true);
    hooks.rerun();
    await vi.waitFor(() => expect(commands(bridge.calls)).toEqual(["telemetry_uninstall"]));

    hooks.writeOptOut(false);
    expect(localStorage.getItem(TELEMETRY_OPT_OUT_KEY)).toBeNull();
    hooks.rerun();
    await vi.waitFor(() =>
      expect(commands(bridge.calls)).toEqual(["telemetry_uninstall", "telemetry_detect", "telemetry_install"]),
    );
    expect(notice()).toBeNull();
  });
});
