import { invoke } from "./bridge";

/** Opens an https:// URL in the system browser; other schemes are refused by the shell. */
export function openUrl(url: string): Promise<void> {
  return invoke<null>("opener|open_url", { url }).then(() => undefined);
}

/** Starts a new instance of the application and quits this one. */
export function relaunch(): Promise<void> {
  return invoke<null>("process|restart").then(() => undefined);
}

export function getVersion(): Promise<string> {
  return invoke<string>("app|version");
}

/** `null` follows the system theme again. */
export function setTheme(theme: "light" | "dark" | null): Promise<void> {
  return invoke<null>("window|set_theme", { theme }).then(() => undefined);
}

/** Moves the window with the pointer; call from a mousedown on the page's drag region. */
export function startDragging(): Promise<void> {
  return invoke<null>("window|start_dragging").then(() => undefined);
}
