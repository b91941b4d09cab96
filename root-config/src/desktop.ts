import type { ResolvedTheme, ThemePreference } from "./chrome/theme";

// Loaded only on the desktop build, so a browser page never fetches the bridge.
const loadBridge = () => import("@orvia-studio/desktop-bridge");

// "system" hands the choice back to the OS; otherwise the window follows the page's explicit theme.
export function syncWindowTheme(preference: ThemePreference, theme: ResolvedTheme): void {
  loadBridge()
    .then((bridge) => bridge.setTheme(preference === "system" ? null : theme))
    .catch((error: unknown) => console.error("failed to sync native window theme", error));
}

export async function openExternalUrl(url: string): Promise<void> {
  const bridge = await loadBridge();
  await bridge.openUrl(url);
}

const INTERACTIVE = "button, a, input, select, textarea, [role=button], [role=menu]";

// The titlebar's drag regions move the native window; controls inside them keep their clicks.
export function enableWindowDrag(doc: Document): void {
  doc.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    if (!event.target.closest("[data-window-drag-region]") || event.target.closest(INTERACTIVE)) return;
    loadBridge()
      .then((bridge) => bridge.startDragging())
      .catch((error: unknown) => console.error("failed to start window drag", error));
  });
}
