export { invoke, listen, NOT_DESKTOP_ERROR } from "./bridge";
export type { DesktopBridge, DesktopEvent, InvokeOptions } from "./bridge";
export { desktopFetch } from "./desktopFetch";
export { beginDesktopLogin, getVersion, openUrl, relaunch, setTheme, startDragging } from "./services";
export { telemetryHook, type TelemetryHook } from "./telemetryHook";
export { checkForUpdate, downloadAndInstallUpdate, onSettingsMenu, onUpdateProgress } from "./updater";
