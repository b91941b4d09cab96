import { NEW_CHAT_EVENT } from "@orvia-studio/page-contract";
import { isChatRoute } from "../routing/routeTable";
import { wireAccountMenu } from "./accountMenu";
import { readNavState, nextNavState, NAV_STATE_KEY, type NavState } from "./navState";
import { detectPlatform, type Platform } from "./platform";
import { pageStorage, readItem, writeItem } from "./safeStorage";
import { matchesShortcut, NEW_CHAT_SHORTCUT, shortcutLabel, TOGGLE_SIDEBAR_SHORTCUT } from "./shortcuts";
import {
  applyTheme,
  markThemeControl,
  readThemePreference,
  resolveTheme,
  THEME_KEY,
  type ResolvedTheme,
  type ThemePreference,
} from "./theme";
import { wireTitle } from "./title";

export interface ChromeOptions {
  storage?: Storage;
  darkQuery?: MediaQueryList | null;
  platform?: Platform;
  onThemeChange?: (preference: ThemePreference, theme: ResolvedTheme) => void;
  location?: Pick<Location, "pathname" | "assign">;
}

const controllers = new WeakMap<Document, AbortController>();

function defaultDarkQuery(doc: Document): MediaQueryList | null {
  const view = doc.defaultView;
  return typeof view?.matchMedia === "function" ? view.matchMedia("(prefers-color-scheme: dark)") : null;
}

function wireTheme(doc: Document, options: ChromeOptions, signal: AbortSignal): void {
  const { storage, onThemeChange } = options;
  const darkQuery = options.darkQuery === undefined ? defaultDarkQuery(doc) : options.darkQuery;
  const show = (preference: ThemePreference) => {
    const theme = resolveTheme(preference, darkQuery?.matches ?? false);
    applyTheme(doc.documentElement, theme);
    markThemeControl(doc, preference);
    onThemeChange?.(preference, theme);
  };

  show(readThemePreference(readItem(storage, THEME_KEY)));
  for (const option of doc.querySelectorAll<HTMLElement>("[data-theme-option]")) {
    option.addEventListener(
      "click",
      () => {
        const preference = readThemePreference(option.dataset.themeOption ?? null);
        writeItem(storage, THEME_KEY, preference);
        show(preference);
      },
      { signal },
    );
  }
  darkQuery?.addEventListener(
    "change",
    () => {
      const preference = readThemePreference(readItem(storage, THEME_KEY));
      if (preference === "system") show(preference);
    },
    { signal },
  );
}

function wireNavigation(doc: Document, options: ChromeOptions, platform: Platform, signal: AbortSignal) {
  const { storage } = options;
  // The state lives here, not only in storage, so the cycle goes on where writes are refused.
  let state = readNavState(readItem(storage, NAV_STATE_KEY));
  const setState = (next: NavState) => {
    state = next;
    doc.body.setAttribute("data-nav", next);
  };
  setState(state);

  const toggle = doc.querySelector<HTMLElement>("[data-shell-collapse-toggle]");
  const label = shortcutLabel(TOGGLE_SIDEBAR_SHORTCUT, platform);
  if (toggle) {
    toggle.title = `Toggle sidebar (${label})`;
    toggle.setAttribute("aria-label", `Toggle navigation rail (${label})`);
  }
  const advance = () => {
    const next = nextNavState(state);
    writeItem(storage, NAV_STATE_KEY, next);
    setState(next);
  };
  toggle?.addEventListener("click", advance, { signal });
  return advance;
}

function wireNewChat(doc: Document, location: Pick<Location, "pathname" | "assign">, signal: AbortSignal) {
  const startNewChat = () => {
    if (isChatRoute(location.pathname)) doc.defaultView?.dispatchEvent(new Event(NEW_CHAT_EVENT));
    else location.assign("/");
  };
  doc.querySelector("[data-shell-new-chat]")?.addEventListener(
    "click",
    (event) => {
      event.preventDefault();
      startNewChat();
    },
    { signal },
  );
  return startNewChat;
}

// Idempotent per document: a second call first removes every listener the previous one installed.
export function setupShellChrome(doc: Document, options: ChromeOptions = {}): void {
  controllers.get(doc)?.abort();
  const controller = new AbortController();
  controllers.set(doc, controller);
  const { signal } = controller;
  const view = doc.defaultView;
  const platform = options.platform ?? detectPlatform(view?.navigator.userAgent ?? "");
  const location = options.location ?? view?.location;
  const storage = options.storage ?? pageStorage(view, "localStorage");
  const resolved = { ...options, storage };

  wireTheme(doc, resolved, signal);
  const toggleSidebar = wireNavigation(doc, resolved, platform, signal);
  if (!location) return;
  const startNewChat = wireNewChat(doc, location, signal);

  const kbd = doc.querySelector('[data-shell-kbd="new-chat"]');
  if (kbd) kbd.textContent = shortcutLabel(NEW_CHAT_SHORTCUT, platform);
  doc.addEventListener(
    "keydown",
    (event) => {
      if (event.repeat) return;
      if (matchesShortcut(event, NEW_CHAT_SHORTCUT, platform)) {
        event.preventDefault();
        startNewChat();
      } else if (matchesShortcut(event, TOGGLE_SIDEBAR_SHORTCUT, platform)) {
        event.preventDefault();
        toggleSidebar();
      }
    },
    { signal },
  );

  wireTitle(doc, location, signal);
  wireAccountMenu(doc, signal);
}
