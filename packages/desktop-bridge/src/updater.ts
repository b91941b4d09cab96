import { invoke, listen } from "./bridge";
import { SETTINGS_MENU_EVENT, UPDATER_CHECK, UPDATER_DOWNLOAD_AND_INSTALL, UPDATER_PROGRESS_EVENT } from "./commands";

/** The native updater's answer: null when no newer release exists, else the release it found. */
export function checkForUpdate(): Promise<unknown> {
  return invoke<unknown>(UPDATER_CHECK);
}

/** Downloads, verifies and installs the release the last check found, within `timeoutMs` overall. */
export function downloadAndInstallUpdate(timeoutMs: number): Promise<void> {
  return invoke<null>(UPDATER_DOWNLOAD_AND_INSTALL, { timeoutMs }).then(() => undefined);
}

/** Subscribes to the download's progress reports; returns the function that unsubscribes. */
export function onUpdateProgress<T>(handler: (progress: T) => void): () => void {
  return listen<T>(UPDATER_PROGRESS_EVENT, ({ payload }) => handler(payload));
}

/** Subscribes to the application menu's Settings item; returns the function that unsubscribes. */
export function onSettingsMenu(handler: () => void): () => void {
  return listen(SETTINGS_MENU_EVENT, () => handler());
}
