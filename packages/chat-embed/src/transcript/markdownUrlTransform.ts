import { defaultUrlTransform, type UrlTransform } from "react-markdown";
import { isAllowedMediaUrl } from "./mediaUrl";

/** Attributes that make the page load something: only our own origins may serve them. */
const MEDIA_ATTRIBUTES: ReadonlySet<string> = new Set(["src", "srcSet", "poster", "data", "manifest", "itemId", "ping"]);

/** The default safe-URL rule, and media attributes limited to our own origins (no outside pixels). */
export function mediaUrlTransform(origins: readonly string[]): UrlTransform {
  return (url, key) => {
    const safe = defaultUrlTransform(url);
    if (!MEDIA_ATTRIBUTES.has(key) || safe === "") return safe;
    return isAllowedMediaUrl(safe, origins) ? safe : "";
  };
}
