import { invoke } from "./bridge";
import { APP_VERSION, BEGIN_DESKTOP_LOGIN, OPEN_URL, RESTART, SET_THEME, START_DRAGGING } from "./commands";

/** Opens an https:// URL in the system browser; other schemes are refused by the shell. */
export function openUrl(url: string): Promise<void> {
  return invoke<null>(OPEN_URL, { url }).then(() => undefined);
}

/** Starts a new instance of the application and quits this one. */
export function relaunch(): Promise<void> {
  return invoke<null>(RESTART).then(() => undefined);
}

export function getVersion(): Promise<string> {
  return invoke<string>(APP_VERSION);
}

/** `null` follows the system theme again. */
export function setTheme(theme: "light" | "dark" | null): Promise<void> {
  return invoke<null>(SET_THEME, { theme }).then(() => undefined);
}

/** Moves the window with the pointer; call from a mousedown on the page's drag region. */
export function startDragging(): Promise<void> {
  return invoke<null>(START_DRAGGING).then(() => undefined);
}

/** Runs the native loopback sign-in against the gateway; resolves with the one-time code. */
export async function beginDesktopLogin(gatewayBaseUrl: string): Promise<string> {
  const code = await invoke<unknown>(BEGIN_DESKTOP_LOGIN, { gatewayBaseUrl });
  if (typeof code !== "string") throw new Error("desktop sign-in returned no code");
  return code;
}
