// The names modules on one page agree on: storage keys one module writes and another reads, and the
// window events one dispatches and another listens to. Stored values outlive releases, so a key's
// text never changes once shipped.

/** localStorage: "false" turns the chat's wait jokes off; absent means on. Written by the settings dialog. */
export const DAD_JOKES_KEY = "orvia.dadJokes";

/** Window event, detail: the new boolean preference. Dispatched by the settings dialog; the chat re-reads the key. */
export const DAD_JOKES_CHANGED_EVENT = "orvia:dad-jokes-changed";

/** localStorage: the signed-in profile as the gateway sent it (JSON), cached by the shell for the next load. */
export const PROFILE_CACHE_KEY = "orvia.profile";

/** Window event, no detail: the shell's New Chat on a chat route; the chat page starts a fresh thread. */
export const NEW_CHAT_EVENT = "orvia:new-chat";

/** Window event, detail: a non-empty string. A module names the titlebar for its current path. */
export const TITLE_EVENT = "orvia:title";

/** Window event, no detail: the account menu (or any module) asks the shell to open its settings dialog. */
export const OPEN_SETTINGS_EVENT = "orvia:open-settings";

/** localStorage: "false" turns the chat's bubbles of positivity off on this device; absent means on. Written by the settings dialog. */
export const POSITIVITY_KEY = "orvia.positivity";

/** Window event, detail: the new boolean preference. Dispatched by the settings dialog; the chat re-reads the key. */
export const POSITIVITY_CHANGED_EVENT = "orvia:positivity-changed";

/** localStorage prefix, followed by an app id: the corner ("tl", "tr", "bl", "br") the app page's dock sits in. */
export const APP_DOCK_CORNER_KEY_PREFIX = "orvia.apps.dockCorner.";
