export function originOf(url: string): string | null {
  try {
    return new URL(url).origin;
  } catch {
    return null;
  }
}

/** True when `url`, resolved against the page, is served by the page's own origin or one of `origins`. */
export function isAllowedMediaUrl(url: string, origins: readonly string[], pageUrl = window.location.href): boolean {
  let resolved: URL;
  try {
    resolved = new URL(url, pageUrl);
  } catch {
    return false;
  }
  if (resolved.origin === "null") return false;
  return resolved.origin === new URL(pageUrl).origin || origins.includes(resolved.origin);
}
