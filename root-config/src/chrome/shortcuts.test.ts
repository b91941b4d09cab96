import { describe, expect, it } from "vitest";
import { detectPlatform, type Platform } from "./platform";
import { matchesShortcut, NEW_CHAT_SHORTCUT, shortcutLabel, TOGGLE_SIDEBAR_SHORTCUT } from "./shortcuts";

const key = (code: string, mods: Partial<Record<"metaKey" | "ctrlKey" | "shiftKey" | "altKey", boolean>>) => ({
  code,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  repeat: false,
  ...mods,
});

describe("shortcut matching", () => {
  it.each<[Platform, ReturnType<typeof key>, boolean]>([
    ["mac", key("KeyO", { metaKey: true, shiftKey: true }), true],
    ["mac", key("KeyO", { ctrlKey: true, shiftKey: true }), false],
    ["mac", key("KeyO", { metaKey: true, ctrlKey: true, shiftKey: true }), false],
    ["mac", key("KeyO", { metaKey: true, altKey: true, shiftKey: true }), false],
    ["mac", key("KeyO", { metaKey: true }), false],
    ["linux", key("KeyO", { ctrlKey: true, shiftKey: true }), true],
    ["linux", key("KeyO", { metaKey: true, shiftKey: true }), false],
    ["windows", key("KeyO", { ctrlKey: true, shiftKey: true }), true],
    ["windows", key("KeyP", { ctrlKey: true, shiftKey: true }), false],
  ])("%s %j → %s", (platform, event, expected) => {
    expect(matchesShortcut(event, NEW_CHAT_SHORTCUT, platform)).toBe(expected);
  });

  it("labels by platform", () => {
    expect(shortcutLabel(NEW_CHAT_SHORTCUT, "mac")).toBe("⇧⌘O");
    expect(shortcutLabel(TOGGLE_SIDEBAR_SHORTCUT, "mac")).toBe("⇧⌘S");
    expect(shortcutLabel(NEW_CHAT_SHORTCUT, "linux")).toBe("Ctrl+Shift+O");
    expect(shortcutLabel(TOGGLE_SIDEBAR_SHORTCUT, "other")).toBe("Ctrl+Shift+S");
  });
});

describe("platform detection", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "mac"],
    ["Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)", "mac"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mozilla/5.0 (Linux; Android 14)", "linux"],
    ["SomethingElse/1.0", "other"],
  ])("%s → %s", (userAgent, platform) => {
    expect(detectPlatform(userAgent)).toBe(platform);
  });
});
