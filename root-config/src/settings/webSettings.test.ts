import {
  DAD_JOKES_CHANGED_EVENT,
  DAD_JOKES_KEY,
  OPEN_SETTINGS_EVENT,
  POSITIVITY_CHANGED_EVENT,
  POSITIVITY_KEY,
} from "@orvia-studio/page-contract";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installDialogSupport } from "./testing/dialogSupport";
import { INVALID_LOCAL_URL_NOTE } from "./developerModeSection";
import { setupWebSettings } from "./webSettings";

beforeAll(installDialogSupport);

let host: HTMLDivElement;
beforeEach(() => {
  localStorage.clear();
  host = document.createElement("div");
  document.body.replaceChildren(host);
});

const MODULES = ["@orvia-apps/expenses", "@orvia-apps/roster"];

function open(storage: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  setupWebSettings({ host, storage: localStorage, moduleNames: MODULES, desktop: false });
  window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
  const dialog = host.querySelector("dialog")!;
  const field = (labelText: string) => {
    const label = [...dialog.querySelectorAll("label")].find((node) => node.textContent?.startsWith(labelText))!;
    const input = label.querySelector("input")!;
    const note = label.parentElement!.querySelector<HTMLElement>(".bw-settings__note")!;
    const type = (value: string) => {
      input.value = value;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    };
    return { input, note, type };
  };
  const checkbox = (text: string) =>
    [...dialog.querySelectorAll("label")].find((node) => node.textContent === text)!.querySelector("input")!;
  const toggle = (text: string) => checkbox(text).click();
  return { dialog, field, checkbox, toggle };
}

describe("web settings dialog", () => {
  it("does nothing on the desktop build", () => {
    setupWebSettings({ host, storage: localStorage, moduleNames: MODULES, desktop: true });
    window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
    expect(host.childElementCount).toBe(0);
  });

  it("opens on orvia:open-settings, ignores a second open, and closes with ✕", () => {
    const view = open();
    expect(view.dialog.open).toBe(true);
    expect(view.dialog.getAttribute("aria-label")).toBe("Settings");
    expect(view.dialog.querySelector("h2")?.textContent).toBe("Settings");
    expect(() => window.dispatchEvent(new Event(OPEN_SETTINGS_EVENT))).not.toThrow();
    const close = view.dialog.querySelector<HTMLButtonElement>('button[aria-label="Close"]')!;
    expect(close.textContent).toBe("✕");
    close.click();
    expect(view.dialog.open).toBe(false);
  });

  it.each([
    ["Dad jokes while you wait", DAD_JOKES_KEY, DAD_JOKES_CHANGED_EVENT],
    ["Bubbles of positivity", POSITIVITY_KEY, POSITIVITY_CHANGED_EVENT],
  ])("%s: off stores false, on removes the key, and each change is announced", (label, key, event) => {
    const view = open();
    const details: unknown[] = [];
    const listener = (changed: Event) => details.push((changed as CustomEvent).detail);
    window.addEventListener(event, listener);
    expect(view.checkbox(label).checked).toBe(true);
    view.toggle(label);
    expect(localStorage.getItem(key)).toBe("false");
    view.toggle(label);
    expect(localStorage.getItem(key)).toBeNull();
    expect(details).toEqual([false, true]);
    window.removeEventListener(event, listener);
  });

  it("a switch turned off on this device starts unchecked", () => {
    const view = open({ [POSITIVITY_KEY]: "false" });
    expect(view.checkbox("Bubbles of positivity").checked).toBe(false);
    expect(view.checkbox("Dad jokes while you wait").checked).toBe(true);
  });

  it("developer mode stores its flag and shows the fields only while on", () => {
    const view = open();
    const fields = view.dialog.querySelector<HTMLElement>(".bw-settings__dev-fields")!;
    expect(fields.hidden).toBe(true);
    view.toggle("Developer mode");
    expect(localStorage.getItem("orvia.devMode")).toBe("true");
    expect(fields.hidden).toBe(false);
    view.toggle("Developer mode");
    expect(localStorage.getItem("orvia.devMode")).toBeNull();
    expect(fields.hidden).toBe(true);
  });

  it("a local app URL typed character by character is stored only once it is valid; clearing removes it", () => {
    const local = open({ "orvia.devMode": "true" }).field("Local app URL");
    const url = "http://localhost:5180/src/main.tsx";
    const firstValid = "http://localhost:5".length;
    for (let length = 1; length <= url.length; length += 1) {
      local.type(url.slice(0, length));
      const valid = length >= firstValid;
      expect(local.note.hidden).toBe(valid);
      expect(local.note.textContent).toBe(valid ? "" : INVALID_LOCAL_URL_NOTE);
      expect(localStorage.getItem("orvia.localAppUrl")).toBe(valid ? url.slice(0, length) : null);
    }

    local.type("https://localhost:5180/src/main.tsx");
    expect(local.note.hidden).toBe(false);
    expect(localStorage.getItem("orvia.localAppUrl")).toBe(url);
    local.type(`  ${url}  `);
    expect(localStorage.getItem("orvia.localAppUrl")).toBe(url);
    local.type("   ");
    expect(local.note.hidden).toBe(true);
    expect(localStorage.getItem("orvia.localAppUrl")).toBeNull();
  });

  it("override fields edit one entry of the stored object and keep the others", () => {
    const view = open({
      "orvia.appOverrides": JSON.stringify({ "@orvia-studio/skills": "http://localhost:5300/main.js" }),
    });
    const expenses = view.field("Override @orvia-apps/expenses");
    expect(expenses.input.placeholder).toBe("http://localhost:<port>/src/main.tsx");
    expenses.type("http://localhost:5181/main.js");
    expect(JSON.parse(localStorage.getItem("orvia.appOverrides")!)).toEqual({
      "@orvia-studio/skills": "http://localhost:5300/main.js",
      "@orvia-apps/expenses": "http://localhost:5181/main.js",
    });
    view.field("Override @orvia-apps/roster").type("https://cdn.example/roster.js");
    expenses.type("");
    expect(JSON.parse(localStorage.getItem("orvia.appOverrides")!)).toEqual({
      "@orvia-studio/skills": "http://localhost:5300/main.js",
    });
  });

  it("starts from the stored valid values and treats a stored non-object as no overrides", () => {
    const view = open({
      "orvia.devMode": "true",
      "orvia.localAppUrl": "http://127.0.0.1:5180/src/main.tsx",
      "orvia.appOverrides": JSON.stringify({ "@orvia-apps/roster": "http://localhost:5182/main.js" }),
    });
    expect(view.checkbox("Developer mode").checked).toBe(true);
    expect(view.field("Local app URL").input.value).toBe("");
    expect(view.field("Override @orvia-apps/roster").input.value).toBe("http://localhost:5182/main.js");

    localStorage.setItem("orvia.appOverrides", "[1,2]");
    view.field("Override @orvia-apps/expenses").type("http://localhost:5181/main.js");
    expect(JSON.parse(localStorage.getItem("orvia.appOverrides")!)).toEqual({
      "@orvia-apps/expenses": "http://localhost:5181/main.js",
    });
  });

  it.each([
    [{}, false],
    [{ metaKey: true }, true],
    [{ ctrlKey: true }, true],
    [{ shiftKey: true }, true],
    [{ altKey: true }, true],
    [{ button: 1 }, true],
  ])("the memory link clicked with %j leaves the dialog open: %s", (init, staysOpen) => {
    const view = open();
    const link = view.dialog.querySelector<HTMLAnchorElement>('a[href="/memory"]')!;
    expect(link.textContent).toBe("see and manage what Orvia remembers");
    const navigate = vi.fn((event: Event) => event.preventDefault());
    document.addEventListener("click", navigate);
    link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ...init }));
    document.removeEventListener("click", navigate);
    expect(view.dialog.open).toBe(staysOpen);
    expect(navigate).toHaveBeenCalledTimes(1);
  });
});
