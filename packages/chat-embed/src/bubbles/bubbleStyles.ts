import { injectStylesheet } from "../styles";
import bubblesCss from "./bubbles.css?inline";

// Loaded with the scene, after the chat's own styles.
injectStylesheet("orvia-chat-bubble-styles", [bubblesCss]);
