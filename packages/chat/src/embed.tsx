import { injectChatStyles } from "./styles";

export { ChatUiContext, useChatUi, type ChatUiSettings } from "./view/chatUiContext";
export { OrviaChat } from "./view/OrviaChat";
export type { OrviaChatProps } from "./view/types";

/**
 * What this build of the component supports; hosts test these words before using a feature. The
 * skill and agent widget words join the list with those cards.
 */
export const CHAT_EMBED_FEATURES: readonly string[] = ["hydrate", "captured-run-readonly"];

injectChatStyles();
