import historyCss from "./history/history.css?inline";
import pageCss from "./page/page.css?inline";

export const CHAT_PAGE_STYLE_ID = "orvia-chat-page-styles";

/**
 * Adds the page's own stylesheet (history, page) once. The chat component brings its own, and is
 * evaluated first, so the page's rules come after it as before.
 */
export function injectChatPageStyles(doc: Document = document): void {
  try {
    if (doc.getElementById(CHAT_PAGE_STYLE_ID)) return;
    const style = doc.createElement("style");
    style.id = CHAT_PAGE_STYLE_ID;
    style.textContent = [historyCss, pageCss].join("\n");
    doc.head.append(style);
  } catch (error) {
    console.error("orvia chat page: style injection failed", error);
  }
}
