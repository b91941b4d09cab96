import { afterEach, describe, expect, it, vi } from "vitest";
import { attachHostBridge, NOT_GRANTED, NOT_PERMITTED, QUEUE_LIMIT, QUEUE_WAIT_MS, type BridgeAccess } from "./hostBridge";
import { FRAME_TOKENS } from "./hostContext";
import type { ToolProxy } from "./toolProxy";

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function setUp(initial?: BridgeAccess) {
  const frame = document.createElement("iframe");
  document.body.append(frame);
  const frameWindow = frame.contentWindow!;
  const posted = vi.spyOn(frameWindow, "postMessage").mockImplementation(() => {});
  const bridge = attachHostBridge(frame, "Pipeline", initial);
  const fromFrame = (data: unknown, source: Window | null = frameWindow) =>
    window.dispatchEvent(new MessageEvent("message", { data, source, origin: "null" }));
  const sent = () => posted.mock.calls.map(([message]) => message as { type: string; id?: string; payload?: unknown });
  const replies = () => sent().filter((message) => message.type.endsWith("-result"));
  const targets = () => posted.mock.calls.map((call) => call[1]);
  return { frame, bridge, fromFrame, sent, replies, targets };
}

function proxy(overrides: Partial<ToolProxy> = {}) {
  return {
    callTool: vi.fn(async (name: string) => ({ from: name })),
    complete: vi.fn(async (prompt: string) => `re: ${prompt}`),
    ...overrides,
  };
}

const granted = (tools: string[], llm: boolean, p = proxy()): BridgeAccess => ({ kind: "granted", proxy: p, tools, llm });
const toolCall = (id: string, name: unknown, args: unknown = {}) => ({ orvia: 1, type: "tool-call", id, payload: { name, args } });
const complete = (id: string, payload: Record<string, unknown>) => ({ orvia: 1, type: "complete", id, payload });

afterEach(() => {
  document.body.replaceChildren();
  document.documentElement.removeAttribute("data-theme");
  document.documentElement.removeAttribute("style");
  vi.useRealTimers();
});

describe("artifact host bridge: messages", () => {
  it("answers ready with the host context: theme, the 37 tokens trimmed, locale and app name", () => {
    document.documentElement.dataset.theme = "dark";
    document.documentElement.style.setProperty("--bw-surface-page", "  #101820 ");
    document.documentElement.style.setProperty("--bw-spacing-4", "16px");
    const { fromFrame, sent, targets } = setUp();
    fromFrame({ orvia: 1, type: "ready" });
    const [init] = sent() as [{ type: string; payload: { theme: string; tokens: Record<string, string>; locale: string; appName: string } }];
    expect(init.type).toBe("init");
    expect(init.payload).toMatchObject({ theme: "dark", locale: navigator.language, appName: "Pipeline" });
    expect(Object.keys(init.payload.tokens)).toEqual([...FRAME_TOKENS]);
    expect(FRAME_TOKENS).toHaveLength(37);
    expect(init.payload.tokens["--bw-surface-page"]).toBe("#101820");
    expect(targets()).toEqual(["*"]);
  });

  it("ignores messages from other windows, without the marker, or with a malformed id", async () => {
    const p = proxy();
    const { fromFrame, sent } = setUp(granted(["crm_find"], true, p));
    const other = document.createElement("iframe");
    document.body.append(other);
    fromFrame(toolCall("1", "crm_find"), other.contentWindow);
    fromFrame(toolCall("2", "crm_find"), window);
    fromFrame(toolCall("3", "crm_find"), null);
    fromFrame({ ...toolCall("4", "crm_find"), orvia: 2 });
    fromFrame({ type: "ready" });
    fromFrame({ ...toolCall("5", "crm_find"), id: 5 });
    fromFrame({ orvia: 1, type: "tool-call", payload: { name: "crm_find" } });
    await flush();
    expect(p.callTool).not.toHaveBeenCalled();
    expect(sent()).toEqual([]);
  });

  it("posts theme-changed when the host's data-theme changes, until detached", async () => {
    const { bridge, sent } = setUp();
    document.documentElement.dataset.theme = "dark";
    await flush();
    expect(sent()).toMatchObject([{ type: "theme-changed", payload: { theme: "dark" } }]);
    bridge.detach();
    document.documentElement.dataset.theme = "light";
    await flush();
    expect(sent()).toHaveLength(1);
  });
});

describe("artifact host bridge: granted access", () => {
  it.each([
    ["a granted tool", toolCall("1", "crm_find", { q: "acme" }), { ok: true, data: { from: "crm_find" } }, 1],
    ["a tool outside the grants", toolCall("1", "crm_delete"), { ok: false, error: NOT_PERMITTED }, 0],
    ["a tool name that is not a string", toolCall("1", ["crm_find"]), { ok: false, error: NOT_PERMITTED }, 0],
    ["a tool name missing", { orvia: 1, type: "tool-call", id: "1", payload: {} }, { ok: false, error: NOT_PERMITTED }, 0],
  ])("%s", async (_, message, reply, calls) => {
    const p = proxy();
    const { fromFrame, replies } = setUp(granted(["crm_find"], false, p));
    fromFrame(message);
    await flush();
    expect(replies()).toEqual([{ orvia: 1, type: "tool-result", id: "1", payload: reply }]);
    expect(p.callTool).toHaveBeenCalledTimes(calls);
    if (calls) expect(p.callTool).toHaveBeenCalledWith("crm_find", { q: "acme" });
  });

  it("passes the model's prompt and options, and refuses it when the model is not granted", async () => {
    const p = proxy();
    const withModel = setUp(granted([], true, p));
    withModel.fromFrame(complete("7", { prompt: "Sum up", system: "Be brief", maxTokens: 50 }));
    await flush();
    expect(p.complete).toHaveBeenCalledWith("Sum up", { system: "Be brief", maxTokens: 50 });
    expect(withModel.replies()).toEqual([{ orvia: 1, type: "complete-result", id: "7", payload: { ok: true, text: "re: Sum up" } }]);

    const withoutModel = setUp(granted(["crm_find"], false, p));
    withoutModel.fromFrame(complete("8", { prompt: "Sum up" }));
    await flush();
    expect(withoutModel.replies()).toEqual([
      { orvia: 1, type: "complete-result", id: "8", payload: { ok: false, error: NOT_PERMITTED } },
    ]);
    expect(p.complete).toHaveBeenCalledTimes(1);
  });

  it("answers a failing call with its error's message", async () => {
    const p = proxy({ callTool: vi.fn(async () => Promise.reject(new Error("upstream failure"))) });
    const { fromFrame, replies } = setUp(granted(["crm_find"], false, p));
    fromFrame(toolCall("1", "crm_find"));
    await flush();
    expect(replies()).toMatchObject([{ id: "1", payload: { ok: false, error: "upstream failure" } }]);
  });
});

describe("artifact host bridge: waiting for the access decision", () => {
  it("refuses everything at once with no access", async () => {
    const { fromFrame, replies } = setUp({ kind: "none" });
    fromFrame(toolCall("1", "crm_find"));
    fromFrame(complete("2", { prompt: "x" }));
    await flush();
    expect(replies().map(({ id, payload }) => [id, payload])).toEqual([
      ["1", { ok: false, error: NOT_GRANTED }],
      ["2", { ok: false, error: NOT_GRANTED }],
    ]);
  });

  it("queues up to the limit, refuses the next at once, and runs the queue in arrival order once granted", async () => {
    const p = proxy();
    const { bridge, fromFrame, sent, replies } = setUp();
    for (let i = 1; i <= QUEUE_LIMIT + 1; i++) fromFrame(i % 2 ? toolCall(String(i), "crm_find") : complete(String(i), { prompt: "x" }));
    await flush();
    expect(replies()).toEqual([{ orvia: 1, type: "tool-result", id: "33", payload: { ok: false, error: NOT_GRANTED } }]);

    bridge.setAccess(granted(["crm_find"], true, p));
    await flush();
    expect(sent()[1]).toEqual({ orvia: 1, type: "grants-changed", payload: { tools: ["crm_find"], llm: true } });
    expect(replies().slice(1).map(({ id }) => id)).toEqual(Array.from({ length: QUEUE_LIMIT }, (_, i) => String(i + 1)));
    expect(p.callTool).toHaveBeenCalledTimes(16);
    expect(p.complete).toHaveBeenCalledTimes(16);
  });

  it("answers a request that waited too long, and only once", async () => {
    vi.useFakeTimers();
    const { bridge, fromFrame, replies } = setUp();
    fromFrame(toolCall("1", "crm_find"));
    vi.advanceTimersByTime(QUEUE_WAIT_MS - 1);
    fromFrame(toolCall("2", "crm_find"));
    expect(replies()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(replies()).toMatchObject([{ id: "1", payload: { ok: false, error: NOT_GRANTED } }]);

    bridge.setAccess({ kind: "none" });
    vi.advanceTimersByTime(QUEUE_WAIT_MS);
    expect(replies().map(({ id }) => id)).toEqual(["1", "2"]);
  });

  it("drains the queue with a refusal when access turns out to be none", async () => {
    const p = proxy();
    const { bridge, fromFrame, sent } = setUp();
    fromFrame(toolCall("1", "crm_find"));
    fromFrame(complete("2", { prompt: "x" }));
    bridge.setAccess({ kind: "none" });
    await flush();
    expect(sent()).toEqual([
      { orvia: 1, type: "grants-changed", payload: { tools: [], llm: false } },
      { orvia: 1, type: "tool-result", id: "1", payload: { ok: false, error: NOT_GRANTED } },
      { orvia: 1, type: "complete-result", id: "2", payload: { ok: false, error: NOT_GRANTED } },
    ]);
    expect(p.callTool).not.toHaveBeenCalled();
  });

  it("drops the queue on detach: nothing is answered, later messages are ignored", async () => {
    vi.useFakeTimers();
    const p = proxy();
    const { bridge, fromFrame, sent } = setUp();
    fromFrame(toolCall("1", "crm_find"));
    bridge.detach();
    vi.advanceTimersByTime(QUEUE_WAIT_MS);
    fromFrame({ orvia: 1, type: "ready" });
    bridge.setAccess(granted(["crm_find"], true, p));
    await flush();
    expect(sent()).toEqual([]);
    expect(p.callTool).not.toHaveBeenCalled();
  });
});
