import { defaultUrlTransform, type UrlTransform } from "react-markdown";

/** Attributes that make the page load something: only our own origins may serve them. */
const MEDIA_ATTRIBUTES: ReadonlySet<string> = new Set(["src", "srcSet", "poster", "data", "manifest", "itemId", "ping"]);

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

/** The default safe-URL rule, and media attributes limited to our own origins (no outside pixels). */
export function mediaUrlTransform(origins: readonly string[]): UrlTransform {
  return (url, key) => {
    const safe = defaultUrlTransform(url);
    if (!MEDIA_ATTRIBUTES.has(key) || safe === "") return safe;
    return isAllowedMediaUrl(safe, origins) ? safe : "";
  };
}
