import { NEW_CHAT_EVENT, OPEN_SETTINGS_EVENT, TITLE_EVENT } from "@orvia-studio/page-contract";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { setupShellChrome, type ChromeOptions } from "./setupChrome";

function fakeDarkQuery(matches: boolean) {
  const target = new EventTarget();
  const query = Object.assign(target, { matches, media: "(prefers-color-scheme: dark)" }) as unknown as MediaQueryList;
  const change = (next: boolean) => {
    (query as { matches: boolean }).matches = next;
    target.dispatchEvent(new Event("change"));
  };
  return { query, change };
}

function fakeLocation(pathname: string) {
  return { pathname, assign: vi.fn() };
}

function setup(options: Partial<ChromeOptions> & { pathname?: string } = {}) {
  const doc = loadShellDocument();
  const dark = fakeDarkQuery(false);
  const location = fakeLocation(options.pathname ?? "/");
  setupShellChrome(doc, { storage: localStorage, darkQuery: dark.query, platform: "linux", location, ...options });
  return { doc, dark, location };
}

const click = (element: Element | null) => (element as HTMLElement).click();
const press = (init: KeyboardEventInit) => document.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
const pressed = (doc: Document) =>
  [...doc.querySelectorAll<HTMLElement>("[data-theme-option]")]
    .filter((button) => button.getAttribute("aria-pressed") === "true" && button.classList.contains("is-active"))
    .map((button) => button.dataset.themeOption);

beforeEach(() => {
  localStorage.clear();
});

describe("theme", () => {
  it("reads an invalid stored value as system and stores an explicit choice", () => {
    localStorage.setItem("orvia.theme", "blue");
    const onThemeChange = vi.fn();
    const { doc } = setup({ onThemeChange });
    expect(doc.documentElement.dataset.theme).toBe("light");
    expect(pressed(doc)).toEqual(["system"]);
    expect(localStorage.getItem("orvia.theme")).toBe("blue");

    click(doc.querySelector('[data-theme-option="dark"]'));
    expect(localStorage.getItem("orvia.theme")).toBe("dark");
    expect(doc.documentElement.dataset.theme).toBe("dark");
    expect(doc.documentElement.style.colorScheme).toBe("dark");
    expect(pressed(doc)).toEqual(["dark"]);
    expect(onThemeChange).toHaveBeenLastCalledWith("dark", "dark");
  });

  it("follows the system only while the preference is system", () => {
    const { doc, dark } = setup();
    dark.change(true);
    expect(doc.documentElement.dataset.theme).toBe("dark");
    click(doc.querySelector('[data-theme-option="light"]'));
    dark.change(false);
    dark.change(true);
    expect(doc.documentElement.dataset.theme).toBe("light");
  });
});

describe("navigation rail", () => {
  it("starts full from an unknown value and cycles rail → hidden → full through the toggle and the shortcut", () => {
    localStorage.setItem("orvia.navState", "collapsed");
    const { doc } = setup();
    const toggle = doc.querySelector<HTMLElement>("[data-shell-collapse-toggle]")!;
    expect(doc.body.dataset.nav).toBe("full");
    expect(toggle.title).toBe("Toggle sidebar (Ctrl+Shift+S)");
    expect(toggle.getAttribute("aria-label")).toBe("Toggle navigation rail (Ctrl+Shift+S)");

    toggle.click();
    expect([doc.body.dataset.nav, localStorage.getItem("orvia.navState")]).toEqual(["rail", "rail"]);
    press({ code: "KeyS", ctrlKey: true, shiftKey: true });
    expect(doc.body.dataset.nav).toBe("hidden");
    toggle.click();
    expect([doc.body.dataset.nav, localStorage.getItem("orvia.navState")]).toEqual(["full", "full"]);
  });

  it("set-up is idempotent: a second call leaves one listener per control", () => {
    const { doc, location, dark } = setup();
    setupShellChrome(doc, { storage: localStorage, darkQuery: dark.query, platform: "linux", location });
    click(doc.querySelector("[data-shell-collapse-toggle]"));
    expect(doc.body.dataset.nav).toBe("rail");
  });
});

describe("new chat", () => {
  it("on a chat route dispatches orvia:new-chat; elsewhere loads /", () => {
    const onNewChat = vi.fn();
    window.addEventListener(NEW_CHAT_EVENT, onNewChat);
    const chat = setup({ pathname: "/c/123" });
    click(chat.doc.querySelector("[data-shell-new-chat]"));
    expect(onNewChat).toHaveBeenCalledOnce();
    expect(chat.location.assign).not.toHaveBeenCalled();

    const agents = setup({ pathname: "/agents" });
    click(agents.doc.querySelector("[data-shell-new-chat]"));
    expect(agents.location.assign).toHaveBeenCalledWith("/");
    window.removeEventListener(NEW_CHAT_EVENT, onNewChat);
  });

  it("on mac only Command+Shift+O starts a new chat, once per key press", () => {
    const { doc, location } = setup({ pathname: "/agents", platform: "mac" });
    expect(doc.querySelector('[data-shell-kbd="new-chat"]')?.textContent).toBe("⇧⌘O");
    press({ code: "KeyO", ctrlKey: true, shiftKey: true });
    press({ code: "KeyO", metaKey: true, altKey: true, shiftKey: true });
    expect(location.assign).not.toHaveBeenCalled();
    press({ code: "KeyO", metaKey: true, shiftKey: true });
    press({ code: "KeyO", metaKey: true, shiftKey: true, repeat: true });
    expect(location.assign).toHaveBeenCalledOnce();
  });
});

describe("title", () => {
  it("keeps a module's title for its own path only and ignores empty titles", () => {
    const { doc, location } = setup({ pathname: "/skills/abc" });
    const title = doc.getElementById("shell-title")!;
    expect(title.textContent).toBe("Skills");
    window.dispatchEvent(new CustomEvent(TITLE_EVENT, { detail: "Quarterly report" }));
    expect(title.textContent).toBe("Quarterly report");
    window.dispatchEvent(new CustomEvent(TITLE_EVENT, { detail: "" }));
    window.dispatchEvent(new CustomEvent("single-spa:routing-event"));
    expect(title.textContent).toBe("Quarterly report");

    location.pathname = "/skills";
    window.dispatchEvent(new CustomEvent("single-spa:routing-event"));
    expect(title.textContent).toBe("Skills");
    location.pathname = "/skills/abc";
    window.dispatchEvent(new CustomEvent("single-spa:routing-event"));
    expect(title.textContent).toBe("Skills");
  });
});

describe("account menu", () => {
  it("opens on the trigger, closes outside, on Escape (focus back) and on Settings", () => {
    const { doc } = setup();
    const trigger = doc.querySelector<HTMLElement>("[data-shell-account-trigger]")!;
    const menu = doc.getElementById("shell-account-menu")!;
    const isOpen = () => [!menu.hidden, trigger.getAttribute("aria-expanded")];

    trigger.click();
    expect(isOpen()).toEqual([true, "true"]);
    click(menu.querySelector(".bw-account-menu__identity"));
    expect(isOpen()).toEqual([true, "true"]);
    click(doc.querySelector("#studio-root"));
    expect(isOpen()).toEqual([false, "false"]);

    trigger.click();
    press({ key: "Escape" });
    expect(isOpen()).toEqual([false, "false"]);
    expect(doc.activeElement).toBe(trigger);

    const onOpenSettings = vi.fn();
    window.addEventListener(OPEN_SETTINGS_EVENT, onOpenSettings);
    trigger.click();
    click(doc.querySelector("[data-shell-settings]"));
    expect(isOpen()).toEqual([false, "false"]);
    expect(onOpenSettings).toHaveBeenCalledOnce();
    window.removeEventListener(OPEN_SETTINGS_EVENT, onOpenSettings);
  });
});
