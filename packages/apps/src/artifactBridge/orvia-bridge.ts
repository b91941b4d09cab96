// The script an artifact app page loads (`<script src="/artifact-bridge/orvia-bridge.js">`) to get
// `window.orvia`. It is built as a classic script: it runs where the page places it, before the page
// is drawn, and leaves no name but `orvia` in the page's global scope.
import { installFrameBridge } from "./frameBridge";

installFrameBridge({ window, parent: window.parent });
