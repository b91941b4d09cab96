import { injectStylesheet } from "@orvia-studio/chat-embed";
import historyCss from "./history/history.css?inline";
import pageCss from "./page/page.css?inline";

/**
 * The page's own stylesheet (history, page). The chat component brings its own and is evaluated
 * first, so the page's rules come after it.
 */
export const injectChatPageStyles = () => injectStylesheet("orvia-chat-page-styles", [historyCss, pageCss]);
