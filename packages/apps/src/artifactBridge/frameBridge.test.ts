import { afterEach, describe, expect, it, vi } from "vitest";
import { installFrameBridge, REQUEST_TIMEOUT_MS, themeFromFragment, type OrviaBridge } from "./frameBridge";

const HOST = "https://studio.example";

// Each window has its own DOM classes: an event for the frame is made from the frame's MessageEvent.
function childWindow(): Window & typeof globalThis {
  const iframe = document.createElement("iframe");
  document.body.append(iframe);
  return iframe.contentWindow as Window & typeof globalThis;
}

// A frame and its host as two windows; the host's outgoing posts are recorded instead of delivered.
function setUp({ fragment = "", head = "" }: { fragment?: string; head?: string } = {}) {
  const frame: Window & typeof globalThis & { orvia?: OrviaBridge } = childWindow();
  const host = childWindow();
  if (fragment) frame.location.hash = fragment;
  frame.document.head.innerHTML = head;
  const posted = vi.spyOn(host, "postMessage").mockImplementation(() => {});
  const bridge = installFrameBridge({ window: frame, parent: host });
  const deliver = (data: unknown, { origin = HOST, source = host as Window | null } = {}) =>
    frame.dispatchEvent(new frame.MessageEvent("message", { data, origin, source }));
  const sent = () => posted.mock.calls.map(([message, targetOrigin]) => ({ message, targetOrigin }));
  const root = frame.document.documentElement;
  return { frame, host, bridge, deliver, sent, root };
}

const init = (payload: unknown = { theme: "light", tokens: {}, locale: "en", appName: "Pipeline" }) => ({
  orvia: 1,
  type: "init",
  payload,
});

afterEach(() => {
  document.body.replaceChildren();
  vi.useRealTimers();
});

describe("artifact frame bridge: start", () => {
  it.each([
    ["a plain page", "", 1],
    ["a bridge tag that turns the kit off", '<script src="/artifact-bridge/orvia-bridge.js" data-orvia-kit="off"></script>', 0],
    ["a page that links the kit itself", '<link rel="stylesheet" href="https://apps.example/_kit/v1/orvia-app-kit.css">', 0],
  ])("kit stylesheet for %s", (_, head, injected) => {
    const { frame } = setUp({ head });
    const links = frame.document.head.querySelectorAll("link[data-orvia-kit-injected]");
    expect(links.length).toBe(injected);
    if (injected) {
      expect(frame.document.head.firstElementChild).toBe(links[0]);
      expect(links[0]!.getAttribute("href")).toBe("/_kit/v1/orvia-app-kit.css");
    }
  });

  it.each([
    ["#orvia-theme=dark", "dark"],
    ["#lang=de&orvia-theme=light", "light"],
    ["#orvia-theme=blue&orvia-theme=dark", "dark"],
    ["#orvia-theme=blue", null],
    ["#orvia-themes=dark", null],
    ["", null],
  ])("theme from the fragment %j is %s", (fragment, theme) => {
    expect(themeFromFragment(fragment)).toBe(theme);
  });

  it("sets the addressed theme before init, announces itself once and installs one bridge", () => {
    const { frame, host, bridge, sent, root } = setUp({ fragment: "#orvia-theme=dark" });
    expect(root.dataset.theme).toBe("dark");
    expect(bridge.theme).toBe("dark");
    expect(frame.orvia).toBe(bridge);
    expect(installFrameBridge({ window: frame, parent: host })).toBe(bridge);
    expect(sent()).toEqual([{ message: { orvia: 1, type: "ready" }, targetOrigin: "*" }]);
  });

  it("leaves data-theme unset without an addressed theme", () => {
    const { bridge, root } = setUp({ fragment: "#orvia-theme=blue" });
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(bridge.theme).toBe("light");
  });
});

describe("artifact frame bridge: host messages", () => {
  it("applies init and theme changes from the host, and ignores messages from anyone else", async () => {
    const { frame, bridge, deliver, root } = setUp();
    const tokens = { "--bw-surface-page": " #101010 ", "--bw-text-strong": "#fafafa", color: "red" };

    deliver(init({ theme: "dark", tokens }), { source: childWindow() });
    deliver({ ...init({ theme: "dark", tokens }), orvia: 2 });
    deliver(init({ theme: "dark", tokens }), { source: frame });
    deliver(init({ theme: "dark", tokens }), { origin: "null" });
    expect(root.hasAttribute("data-theme")).toBe(false);

    deliver(init({ theme: "dark", tokens, locale: "de-CH", appName: "Pipeline" }));
    await expect(bridge.ready).resolves.toEqual({
      theme: "dark",
      tokens: { "--bw-surface-page": " #101010 ", "--bw-text-strong": "#fafafa" },
      locale: "de-CH",
      appName: "Pipeline",
    });
    expect(root.dataset.theme).toBe("dark");
    expect(root.style.getPropertyValue("--bw-surface-page")).toBe("#101010");
    expect(root.style.getPropertyValue("color")).toBe("");

    deliver({ orvia: 1, type: "theme-changed", payload: { theme: "light", tokens: {} } }, { origin: "https://evil.example" });
    expect(bridge.theme).toBe("dark");
    deliver({ orvia: 1, type: "theme-changed", payload: { theme: "sepia", tokens: { "--bw-text-strong": "#111" } } });
    expect(bridge.theme).toBe("light");
    expect(root.dataset.theme).toBe("light");
    expect(root.style.getPropertyValue("--bw-text-strong")).toBe("#111");
  });
});

describe("artifact frame bridge: requests", () => {
  it("holds requests until the host is known, then sends them to the host's origin only", () => {
    const { bridge, deliver, sent } = setUp();
    void bridge.tools.call("crm.search", { q: "acme" });
    void bridge.complete("Summarise", { system: "Be brief", maxTokens: 200 });
    void bridge.complete("Again");
    expect(sent()).toHaveLength(1);

    deliver(init());
    void bridge.tools.call("crm.open");
    expect(sent().slice(1)).toEqual([
      { message: { orvia: 1, type: "tool-call", id: "1", payload: { name: "crm.search", args: { q: "acme" } } }, targetOrigin: HOST },
      {
        message: { orvia: 1, type: "complete", id: "2", payload: { prompt: "Summarise", system: "Be brief", maxTokens: 200 } },
        targetOrigin: HOST,
      },
      { message: { orvia: 1, type: "complete", id: "3", payload: { prompt: "Again" } }, targetOrigin: HOST },
      { message: { orvia: 1, type: "tool-call", id: "4", payload: { name: "crm.open", args: {} } }, targetOrigin: HOST },
    ]);
  });

  it("settles each request by its id, in any order, from the host only", async () => {
    const { bridge, deliver } = setUp();
    deliver(init());
    const calls = [
      bridge.tools.call("a"),
      bridge.complete("b"),
      bridge.tools.call("c"),
      bridge.complete("d"),
      bridge.tools.call("e"),
    ].map((promise) => promise.then((value) => ({ value }), (error: Error) => ({ error: error.message })));

    deliver({ orvia: 1, type: "tool-result", id: "3", payload: { ok: true, data: { rows: 2 } } }, { origin: "https://evil.example" });
    deliver({ orvia: 1, type: "tool-result", id: "99", payload: { ok: true, data: "stray" } });
    deliver({ orvia: 1, type: "tool-result", id: "3", payload: { ok: true, data: { rows: 3 } } });
    deliver({ orvia: 1, type: "complete-result", id: "4", payload: { ok: false, error: "not granted" } });
    deliver({ orvia: 1, type: "tool-result", id: "1", payload: { ok: true, data: null } });
    deliver({ orvia: 1, type: "complete-result", id: "2", payload: { ok: true, text: "Done." } });
    deliver({ orvia: 1, type: "tool-result", id: "5", payload: { ok: false } });
    deliver({ orvia: 1, type: "tool-result", id: "5", payload: { ok: true, data: "late" } });

    expect(await Promise.all(calls)).toEqual([
      { value: null },
      { value: "Done." },
      { value: { rows: 3 } },
      { error: "not granted" },
      { error: "orvia bridge: request failed" },
    ]);
  });

  it("gives up on a request the host never answers", async () => {
    vi.useFakeTimers();
    const { bridge, deliver, sent } = setUp();
    const waiting = bridge.tools.call("slow").catch((error: Error) => error.message);
    vi.advanceTimersByTime(REQUEST_TIMEOUT_MS - 1);
    const complete = bridge.complete("also slow").catch((error: Error) => error.message);
    vi.advanceTimersByTime(1);
    expect(await waiting).toBe("orvia bridge: tool-call timed out after 30000ms");

    deliver(init());
    expect(sent().map(({ message }) => (message as { id?: string }).id)).toEqual([undefined, "2"]);
    deliver({ orvia: 1, type: "tool-result", id: "1", payload: { ok: true, data: "too late" } });
    vi.advanceTimersByTime(REQUEST_TIMEOUT_MS);
    expect(await complete).toBe("orvia bridge: complete timed out after 30000ms");
  });
});
