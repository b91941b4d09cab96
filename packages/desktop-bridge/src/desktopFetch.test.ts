// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DesktopBridge, InvokeOptions } from "./bridge";
import { desktopFetch } from "./desktopFetch";

interface Invocation {
  name: string;
  args: Record<string, unknown>;
  options?: InvokeOptions;
}

const text = (value: string) => btoa(value);

// A stand-in for the injected bridge; each test scripts what the native side answers.
function installBridge(answer: (call: Invocation) => Promise<unknown>): Invocation[] {
  const calls: Invocation[] = [];
  const bridge: DesktopBridge = {
    invoke: (name, args = {}, options) => {
      const call = { name, args, options };
      calls.push(call);
      return answer(call);
    },
    listen: () => () => undefined,
  };
  vi.stubGlobal("window", { __DESKTOP_BRIDGE__: bridge });
  return calls;
}

const head = { status: 200, statusText: "OK", headers: [["Content-Type", "text/event-stream"]] };

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("desktopFetch", () => {
  it("sends the request and streams the body, even when chunks overtake the head", async () => {
    const calls = installBridge(async ({ name, options }) => {
      if (name !== "http|fetch") return null;
      options?.onMessage?.({ chunk: text("data: 1\n\n") });
      queueMicrotask(() => {
        options?.onMessage?.({ chunk: text("data: 2\n\n") });
        options?.onMessage?.({ end: true });
      });
      return head;
    });

    const response = await desktopFetch("https://gw.example/chat", {
      method: "post",
      headers: { Authorization: "Bearer t", "X-Orvia-Session-Id": "s" },
      body: "é",
    });

    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toBe("text/event-stream");
    expect(await response.text()).toBe("data: 1\n\ndata: 2\n\n");
    const [call] = calls;
    expect(call?.name).toBe("http|fetch");
    expect(call?.args).toMatchObject({
      url: "https://gw.example/chat",
      method: "POST",
      headers: expect.arrayContaining([["authorization", "Bearer t"], ["x-orvia-session-id", "s"]]),
      body: btoa("\u00c3\u00a9"),
    });
    expect(typeof call?.args.requestId).toBe("string");
  });

  it("aborting mid-stream errors the body and cancels the native request", async () => {
    const calls = installBridge(async ({ name, options }) => {
      if (name === "http|fetch") options?.onMessage?.({ chunk: text("first") });
      return name === "http|fetch" ? head : true;
    });
    const controller = new AbortController();
    const response = await desktopFetch("https://gw.example/events", { signal: controller.signal });
    const reader = response.body!.getReader();
    expect(new TextDecoder().decode((await reader.read()).value)).toBe("first");

    controller.abort();
    await expect(reader.read()).rejects.toMatchObject({ name: "AbortError" });
    const cancel = calls.find((call) => call.name === "http|fetch_cancel");
    expect(cancel?.args).toEqual({ requestId: calls[0]?.args.requestId });
  });

  it("maps failures the way fetch reports them", async () => {
    installBridge(async ({ name }) => {
      if (name === "http|fetch") throw "the URL is outside the HTTP scope";
      return null;
    });
    await expect(desktopFetch("https://elsewhere.example/")).rejects.toEqual(
      new TypeError("the URL is outside the HTTP scope"),
    );

    const calls = installBridge(async () => head);
    await expect(
      desktopFetch("https://gw.example/", { signal: AbortSignal.abort() }),
    ).rejects.toMatchObject({ name: "AbortError" });
    expect(calls).toEqual([]);

    installBridge(async ({ options }) => {
      queueMicrotask(() => options?.onMessage?.({ error: "Connection reset by peer" }));
      return head;
    });
    const broken = await desktopFetch("https://gw.example/stream");
    await expect(broken.text()).rejects.toEqual(new TypeError("Connection reset by peer"));
  });

  it("gives a null-body status no body", async () => {
    installBridge(async ({ options }) => {
      queueMicrotask(() => options?.onMessage?.({ end: true }));
      return { status: 204, statusText: "No Content", headers: [] };
    });
    const response = await desktopFetch("https://gw.example/", { method: "DELETE" });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
  });
});
