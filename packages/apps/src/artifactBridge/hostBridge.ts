import { envelope, readEnvelope, type BridgeEnvelope } from "./envelope";
import type { CompleteOptions } from "./frameBridge";
import { readHostContext } from "./hostContext";
import type { ToolProxy } from "./toolProxy";

/** What the frame may do, as the app page knows it. */
export type BridgeAccess =
  | { kind: "undetermined" }
  | { kind: "none" }
  | { kind: "granted"; proxy: ToolProxy; tools: readonly string[]; llm: boolean };

export interface HostBridge {
  detach(): void;
  setAccess(access: BridgeAccess): void;
}

export const QUEUE_LIMIT = 32;
export const QUEUE_WAIT_MS = 20000;
export const NOT_GRANTED = "not granted";
export const NOT_PERMITTED = "app not permitted to call this tool for you";

type Reply = { ok: true; data: unknown } | { ok: true; text: string } | { ok: false; error: string };

interface Queued {
  request: BridgeEnvelope & { id: string };
  timer: ReturnType<typeof setTimeout>;
}

const RESULT_TYPE = { "tool-call": "tool-result", complete: "complete-result" } as const;
type RequestType = keyof typeof RESULT_TYPE;

function isRequest(message: BridgeEnvelope): message is BridgeEnvelope & { id: string; type: RequestType } {
  return message.id !== undefined && message.type in RESULT_TYPE;
}

function fields(payload: unknown): Record<string, unknown> {
  return typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function completeOptions(payload: Record<string, unknown>): CompleteOptions {
  const options: CompleteOptions = {};
  if (typeof payload.system === "string") options.system = payload.system;
  if (typeof payload.maxTokens === "number") options.maxTokens = payload.maxTokens;
  return options;
}

/**
 * The host side of the artifact bridge for one frame. A message counts only when it comes from this
 * frame's own window and carries the marker; every answer goes to that window alone. Until the app
 * page knows the grants, requests wait in a short queue instead of being refused.
 */
export function attachHostBridge(
  frame: HTMLIFrameElement,
  appName: string,
  initialAccess: BridgeAccess = { kind: "undetermined" },
): HostBridge {
  const host = frame.ownerDocument.defaultView!;
  const root = frame.ownerDocument.documentElement;
  let access = initialAccess;
  let queue: Queued[] = [];
  let attached = true;

  // The frame runs without same-origin, so its origin is opaque: the window identifies it.
  function post(message: BridgeEnvelope): void {
    if (attached) frame.contentWindow?.postMessage(message, "*");
  }

  function answer(request: BridgeEnvelope & { id: string }, reply: Reply): void {
    post(envelope(RESULT_TYPE[request.type as RequestType], request.id, reply));
  }

  async function run(request: BridgeEnvelope & { id: string }, granted: Extract<BridgeAccess, { kind: "granted" }>) {
    const payload = fields(request.payload);
    try {
      if (request.type === "tool-call") {
        const name = payload.name;
        // Checked before anything reaches the gateway: a name the user did not grant never leaves here.
        if (typeof name !== "string" || !granted.tools.includes(name)) return answer(request, { ok: false, error: NOT_PERMITTED });
        const data = await granted.proxy.callTool(name, fields(payload.args));
        return answer(request, { ok: true, data });
      }
      if (!granted.llm) return answer(request, { ok: false, error: NOT_PERMITTED });
      const text = await granted.proxy.complete(String(payload.prompt ?? ""), completeOptions(payload));
      answer(request, { ok: true, text });
    } catch (error) {
      answer(request, { ok: false, error: errorText(error) });
    }
  }

  function handle(request: BridgeEnvelope & { id: string }): void {
    if (access.kind === "granted") {
      void run(request, access);
      return;
    }
    if (access.kind === "none" || queue.length >= QUEUE_LIMIT) return answer(request, { ok: false, error: NOT_GRANTED });
    const item: Queued = {
      request,
      timer: setTimeout(() => {
        queue = queue.filter((entry) => entry !== item);
        answer(request, { ok: false, error: NOT_GRANTED });
      }, QUEUE_WAIT_MS),
    };
    queue.push(item);
  }

  function takeQueue(): Queued[] {
    const taken = queue;
    queue = [];
    for (const item of taken) clearTimeout(item.timer);
    return taken;
  }

  function onMessage(event: MessageEvent): void {
    if (event.source === null || event.source !== frame.contentWindow) return;
    const message = readEnvelope(event.data);
    if (!message) return;
    if (message.type === "ready") return post(envelope("init", undefined, readHostContext(root, appName)));
    if (isRequest(message)) handle(message);
  }

  const themeWatch = new host.MutationObserver(() =>
    post(envelope("theme-changed", undefined, readHostContext(root, appName))),
  );
  themeWatch.observe(root, { attributes: true, attributeFilter: ["data-theme"] });
  host.addEventListener("message", onMessage);

  return {
    setAccess(next) {
      access = next;
      const granted = next.kind === "granted";
      post(envelope("grants-changed", undefined, { tools: granted ? [...next.tools] : [], llm: granted && next.llm }));
      for (const item of takeQueue()) handle(item.request);
    },
    detach() {
      attached = false;
      host.removeEventListener("message", onMessage);
      themeWatch.disconnect();
      takeQueue();
    },
  };
}
