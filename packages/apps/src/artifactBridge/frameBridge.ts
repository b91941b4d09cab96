import { envelope, readEnvelope, type BridgeMessageType } from "./envelope";

export type Theme = "light" | "dark";

export interface HostContext {
  theme: Theme;
  tokens: Record<string, string>;
  locale: string;
  appName: string;
}

export interface CompleteOptions {
  system?: string;
  maxTokens?: number;
}

/** What an artifact app sees as `window.orvia`. */
export interface OrviaBridge {
  readonly ready: Promise<HostContext>;
  readonly theme: Theme;
  readonly tools: { call(name: string, args?: Record<string, unknown>): Promise<unknown> };
  complete(prompt: string, options?: CompleteOptions): Promise<string>;
}

export interface FrameScope {
  window: Window & { orvia?: OrviaBridge };
  /** The hosting page; `window.parent` in a real frame. */
  parent: Window;
}

export const REQUEST_TIMEOUT_MS = 30000;
export const KIT_STYLESHEET_PATH = "/_kit/v1/orvia-app-kit.css";

interface PendingRequest {
  type: BridgeMessageType;
  resolve(value: unknown): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

const RESULT_FIELD: Partial<Record<string, "data" | "text">> = { "tool-result": "data", "complete-result": "text" };

function bridgeScript(doc: Document): HTMLScriptElement | null {
  // Loaded as a module (which has no currentScript), the tag is found by its address.
  const current = doc.currentScript;
  if (current?.tagName === "SCRIPT") return current as HTMLScriptElement;
  return [...doc.scripts].find((script) => script.src.includes("orvia-bridge")) ?? null;
}

// The kit is served on the frame's own origin, so a root-relative address reaches it.
function injectKitStylesheet(doc: Document): void {
  if (bridgeScript(doc)?.dataset.orviaKit === "off") return;
  const linked = [...doc.querySelectorAll<HTMLLinkElement>("link[rel~='stylesheet']")].some((link) =>
    (link.getAttribute("href") ?? "").includes("orvia-app-kit.css"),
  );
  if (linked) return;
  const link = doc.createElement("link");
  link.rel = "stylesheet";
  link.setAttribute("href", KIT_STYLESHEET_PATH);
  link.setAttribute("data-orvia-kit-injected", "");
  doc.head.prepend(link);
}

export function themeFromFragment(hash: string): Theme | null {
  for (const pair of hash.replace(/^#/, "").split("&")) {
    const [name, value] = pair.split("=");
    if (name === "orvia-theme" && (value === "light" || value === "dark")) return value;
  }
  return null;
}

function readContext(payload: unknown): HostContext {
  const fields = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  const tokens: Record<string, string> = {};
  if (typeof fields.tokens === "object" && fields.tokens !== null) {
    for (const [name, value] of Object.entries(fields.tokens)) {
      // Only custom properties: a plain property name would restyle the app's root element.
      if (name.startsWith("--") && typeof value === "string") tokens[name] = value;
    }
  }
  return {
    theme: fields.theme === "dark" ? "dark" : "light",
    tokens,
    locale: typeof fields.locale === "string" ? fields.locale : "",
    appName: typeof fields.appName === "string" ? fields.appName : "",
  };
}

/**
 * The frame side of the artifact bridge. Installs `window.orvia` once (a second copy of the script
 * returns the first one), then talks to the hosting page only: a message counts when it comes from
 * the parent window, carries the marker and comes from the host's origin. That origin is the frame's
 * first ancestor where the engine tells it, else the origin of the host's first "init"; until it is
 * known, requests wait rather than go to whichever page happens to frame the app.
 */
export function installFrameBridge({ window: win, parent }: FrameScope): OrviaBridge {
  if (win.orvia) return win.orvia;
  injectKitStylesheet(win.document);

  const root = win.document.documentElement;
  const addressed = themeFromFragment(win.location.hash);
  let theme: Theme = addressed ?? "light";
  if (addressed !== null) root.dataset.theme = addressed;

  const ancestor = win.location.ancestorOrigins?.[0];
  let hostOrigin: string | null = ancestor && ancestor !== "null" ? ancestor : null;
  let nextId = 1;
  const pending = new Map<string, PendingRequest>();
  let unsent: { id: string; message: unknown }[] = [];

  let resolveReady!: (context: HostContext) => void;
  const ready = new Promise<HostContext>((resolve) => (resolveReady = resolve));

  function applyContext(context: HostContext): void {
    theme = context.theme;
    for (const [name, value] of Object.entries(context.tokens)) root.style.setProperty(name, value.trim());
    root.dataset.theme = theme;
  }

  function post(id: string, message: unknown): void {
    if (hostOrigin === null) unsent.push({ id, message });
    else parent.postMessage(message, hostOrigin);
  }

  function request(type: BridgeMessageType, payload: unknown): Promise<unknown> {
    const id = String(nextId++);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        pending.delete(id);
        unsent = unsent.filter((entry) => entry.id !== id);
        reject(new Error(`orvia bridge: ${type} timed out after ${REQUEST_TIMEOUT_MS}ms`));
      }, REQUEST_TIMEOUT_MS);
      pending.set(id, { type, resolve, reject, timer });
      post(id, envelope(type, id, payload));
    });
  }

  function settle(id: string | undefined, field: "data" | "text", payload: unknown): void {
    if (id === undefined) return;
    const entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    clearTimeout(entry.timer);
    const result = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
    if (result.ok === true) entry.resolve(result[field]);
    else {
      const error = typeof result.error === "string" && result.error !== "" ? result.error : "orvia bridge: request failed";
      entry.reject(new Error(error));
    }
  }

  win.addEventListener("message", (event: MessageEvent) => {
    if (event.source !== parent) return;
    const message = readEnvelope(event.data);
    if (!message) return;
    if (hostOrigin === null) {
      if (message.type !== "init" || event.origin === "null" || event.origin === "") return;
      hostOrigin = event.origin;
      const waiting = unsent;
      unsent = [];
      for (const entry of waiting) parent.postMessage(entry.message, hostOrigin);
    } else if (event.origin !== hostOrigin) return;

    if (message.type === "init" || message.type === "theme-changed") {
      const context = readContext(message.payload);
      applyContext(context);
      if (message.type === "init") resolveReady(context);
      return;
    }
    const field = RESULT_FIELD[message.type];
    if (field) settle(message.id, field, message.payload);
  });

  const bridge: OrviaBridge = {
    ready,
    get theme() {
      return theme;
    },
    tools: {
      call: (name, args = {}) => request("tool-call", { name, args }),
    },
    complete: async (prompt, options = {}) => {
      const payload: Record<string, unknown> = { prompt };
      if (options.system !== undefined) payload.system = options.system;
      if (options.maxTokens !== undefined) payload.maxTokens = options.maxTokens;
      return (await request("complete", payload)) as string;
    },
  };
  Object.defineProperty(win, "orvia", { value: bridge, enumerable: true });
  parent.postMessage(envelope("ready"), "*");
  return bridge;
}
