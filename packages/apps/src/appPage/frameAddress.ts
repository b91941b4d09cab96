import type { AppSource } from "../client/appSource";

export type FrameTheme = "light" | "dark";

/**
 * The frame's address, or null when the source cannot be shown safely: only an https base is used,
 * and the entry must stay on the base's own origin (an absolute or protocol-relative entry path
 * could otherwise point the frame anywhere).
 */
export function frameAddress(source: Pick<AppSource, "cdnBase" | "entryPath">, theme: FrameTheme): string | null {
  if (!source.cdnBase.startsWith("https://")) return null;
  let base: URL;
  let entry: URL;
  try {
    base = new URL(source.cdnBase);
    entry = new URL(source.entryPath, base);
  } catch {
    return null;
  }
  if (entry.origin !== base.origin) return null;
  entry.hash = "orvia-theme=" + theme;
  return entry.href;
}

/** The shell's theme as the frame should start in it. */
export function shellTheme(root: HTMLElement): FrameTheme {
  return root.dataset.theme === "dark" ? "dark" : "light";
}
