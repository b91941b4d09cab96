import composerCss from "./composer/composer.css?inline";
import permissionsCss from "./permissions/permissions.css?inline";
import transcriptCss from "./transcript/transcript.css?inline";
import viewCss from "./view/view.css?inline";

export const CHAT_STYLE_ID = "orvia-chat-styles";

/**
 * Adds a stylesheet to the document once per id, however many modules load it. Modules' CSS is not
 * loaded by the page, so each one injects its own; hosts of the component use this for theirs.
 */
export function injectStylesheet(id: string, css: readonly string[], doc: Document = document): void {
  try {
    if (doc.getElementById(id)) return;
    const style = doc.createElement("style");
    style.id = id;
    style.textContent = css.join("\n");
    doc.head.append(style);
  } catch (error) {
    console.error(`orvia chat: style injection failed (${id})`, error);
  }
}

export function injectChatStyles(doc: Document = document): void {
  injectStylesheet(CHAT_STYLE_ID, [viewCss, transcriptCss, composerCss, permissionsCss], doc);
}
