import { isDesktopRuntime } from "@orvia-studio/sdk";

export const UPDATE_TIMEOUT_MS = 600000;

export type UpdateProgress =
  | { event: "Started"; contentLength?: number }
  | { event: "Progress"; chunkLength?: number }
  | { event: "Finished" };

export interface AvailableUpdate {
  version: string;
  downloadAndInstall(onProgress: (progress: UpdateProgress) => void): Promise<void>;
}

export interface DesktopUpdater {
  isDesktop(): boolean;
  check(): Promise<AvailableUpdate | null>;
  relaunch(): Promise<void>;
  version(): Promise<string>;
  // Resolves with the unsubscribe function once the handler is registered.
  onSettingsMenu(handler: () => void): Promise<() => void>;
}

type BridgeModule = Pick<
  typeof import("@orvia-studio/desktop-bridge"),
  "checkForUpdate" | "downloadAndInstallUpdate" | "onUpdateProgress" | "onSettingsMenu" | "getVersion" | "relaunch"
>;

// Loaded on first use so that a browser page never fetches the bridge.
const loadDesktopBridge = (): Promise<BridgeModule> => import("@orvia-studio/desktop-bridge");

export function createDesktopUpdater(loadBridge: () => Promise<BridgeModule> = loadDesktopBridge): DesktopUpdater {
  const availableUpdate = (bridge: BridgeModule, version: string): AvailableUpdate => ({
    version,
    async downloadAndInstall(onProgress) {
      const stop = bridge.onUpdateProgress<UpdateProgress>(onProgress);
      try {
        await bridge.downloadAndInstallUpdate(UPDATE_TIMEOUT_MS);
      } finally {
        stop();
      }
    },
  });

  return {
    isDesktop: () => isDesktopRuntime(),
    async check() {
      const bridge = await loadBridge();
      const found = await bridge.checkForUpdate();
      if (found === null || found === undefined) return null;
      if (typeof found !== "object") throw new Error("unexpected updater answer: " + JSON.stringify(found));
      const { version } = found as { version?: unknown };
      return availableUpdate(bridge, typeof version === "string" ? version : "");
    },
    async relaunch() {
      await (await loadBridge()).relaunch();
    },
    async version() {
      return (await loadBridge()).getVersion();
    },
    async onSettingsMenu(handler) {
      return (await loadBridge()).onSettingsMenu(handler);
    },
  };
}
