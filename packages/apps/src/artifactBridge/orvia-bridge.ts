// The script an artifact app page loads (`<script type="module" src="/artifact-bridge/orvia-bridge.js">`)
// to get `window.orvia`.
import { installFrameBridge } from "./frameBridge";

installFrameBridge({ window, parent: window.parent });
