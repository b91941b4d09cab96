import composerCss from "./composer/composer.css?inline";
import permissionsCss from "./permissions/permissions.css?inline";
import transcriptCss from "./transcript/transcript.css?inline";
import viewCss from "./view/view.css?inline";

export const CHAT_STYLE_ID = "orvia-chat-styles";

/** Adds the chat component's stylesheet to the document once, however many hosts load the component. */
export function injectChatStyles(doc: Document = document): void {
  try {
    if (doc.getElementById(CHAT_STYLE_ID)) return;
    const style = doc.createElement("style");
    style.id = CHAT_STYLE_ID;
    style.textContent = [viewCss, transcriptCss, composerCss, permissionsCss].join("\n");
    doc.head.append(style);
  } catch (error) {
    console.error("orvia chat: style injection failed", error);
  }
}
