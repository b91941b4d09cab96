import type { UIMessage } from "ai";
import { isAllowedMediaUrl } from "./mediaUrl";

// ![alt](url "title") — the destination may be wrapped in <…>.
const MARKDOWN_IMAGE = /!(\[[^\]]*\]\(\s*<?([^\s)>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\))/g;

/**
 * What "Copy message" puts on the clipboard: the text parts, blank-line separated, with images from
 * outside hosts turned into plain links so pasting elsewhere does not load them either.
 */
export function messageCopyText(message: UIMessage, origins: readonly string[], pageUrl?: string): string {
  return message.parts
    .flatMap((part) => (part.type === "text" && part.text.trim() !== "" ? [part.text] : []))
    .join("\n\n")
    .replace(MARKDOWN_IMAGE, (image: string, link: string, url: string) =>
      isAllowedMediaUrl(url, origins, pageUrl) ? image : link,
    );
}
