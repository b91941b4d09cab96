import type { Platform } from "./platform";

export interface ShortcutDescriptor {
  code: string;
  shift: boolean;
}

export const NEW_CHAT_SHORTCUT: ShortcutDescriptor = { code: "KeyO", shift: true };
export const TOGGLE_SIDEBAR_SHORTCUT: ShortcutDescriptor = { code: "KeyS", shift: true };

type KeyState = Pick<KeyboardEvent, "code" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey" | "repeat">;

// Command on mac, Control elsewhere; the other of the two must be up so that each platform has one meaning.
export function matchesShortcut(event: KeyState, shortcut: ShortcutDescriptor, platform: Platform): boolean {
  if (event.code !== shortcut.code || event.altKey || event.shiftKey !== shortcut.shift) return false;
  return platform === "mac" ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
}

export function shortcutLabel(shortcut: ShortcutDescriptor, platform: Platform): string {
  const letter = shortcut.code.replace(/^Key/, "").toUpperCase();
  if (platform === "mac") return (shortcut.shift ? "⇧" : "") + "⌘" + letter;
  return "Ctrl+" + (shortcut.shift ? "Shift+" : "") + letter;
}
