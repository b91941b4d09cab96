import { injectStylesheet } from "../styles";
import widgetsCss from "./widgets.css?inline";

// The cards' styles come with the cards, after the chat's own (whose approval box they share).
injectStylesheet("orvia-chat-widget-styles", [widgetsCss]);
