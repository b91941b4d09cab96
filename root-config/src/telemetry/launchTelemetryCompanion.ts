import { getRuntimeConfig, selectTokenStorage, type FetchLike } from "@orvia-studio/sdk";
import { showTelemetryNotice } from "./firstRunNotice";
import { isTelemetryNoticeSeen, isTelemetryOptedOut, markTelemetryNoticeSeen, setTelemetryOptOut } from "./preferences";
import type { TelemetryHook } from "@orvia-studio/desktop-bridge";
import { syncTelemetryHook } from "./syncTelemetryHook";

export interface CompanionEnvironment {
  doc: Document;
  storage: Storage | undefined;
  loadHook: () => Promise<TelemetryHook>;
  fetch: FetchLike;
  gatewayBaseUrl: () => string;
  getToken: () => string | null;
}

function pageLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

function pageEnvironment(): CompanionEnvironment {
  return {
    doc: document,
    storage: pageLocalStorage(),
    loadHook: async () => (await import("@orvia-studio/desktop-bridge")).telemetryHook,
    fetch: (input, init) => window.fetch(input, init),
    gatewayBaseUrl: () => getRuntimeConfig().gatewayBaseUrl,
    getToken: () => selectTokenStorage().get(),
  };
}

// Started, not awaited, after the signed-in start-up and on every change of the settings option.
export async function launchTelemetryCompanion(overrides: Partial<CompanionEnvironment> = {}): Promise<void> {
  try {
    const env = { ...pageEnvironment(), ...overrides };
    if (!isTelemetryOptedOut(env.storage) && !isTelemetryNoticeSeen(env.storage)) {
      try {
        await showTelemetryNotice(env.doc);
      } catch (error) {
        console.warn("[telemetry-companion] first-run notice failed to render:", error);
      }
      markTelemetryNoticeSeen(env.storage);
    }
    const hook = await env.loadHook();
    await syncTelemetryHook({
      hook,
      gateway: { gatewayBaseUrl: env.gatewayBaseUrl(), getToken: env.getToken, fetchImpl: env.fetch },
      optedOut: isTelemetryOptedOut(env.storage),
    });
  } catch (error) {
    console.warn("[telemetry-companion] launch orchestration failed:", error);
  }
}

export interface TelemetrySettingsHooks {
  readOptOut(): boolean;
  writeOptOut(optedOut: boolean): void;
  rerun(): void;
}

export function telemetrySettingsHooks(
  storage: Storage | undefined,
  environment: Partial<CompanionEnvironment> = {},
): TelemetrySettingsHooks {
  return {
    readOptOut: () => isTelemetryOptedOut(storage),
    writeOptOut: (optedOut) => setTelemetryOptOut(storage, optedOut),
    rerun: () => void launchTelemetryCompanion({ ...environment, storage }),
  };
}
