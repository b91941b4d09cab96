export type Platform = "mac" | "windows" | "linux" | "other";

export function detectPlatform(userAgent: string): Platform {
  if (/Mac|iP(hone|ad|od)/.test(userAgent)) return "mac";
  if (/Win/.test(userAgent)) return "windows";
  if (/Linux|X11|Android/.test(userAgent)) return "linux";
  return "other";
}

export function markPlatform(body: HTMLElement, platform: Platform, isDesktop: boolean): void {
  if (isDesktop) body.classList.add("is-desktop");
  body.classList.add(`is-${platform}`);
}
