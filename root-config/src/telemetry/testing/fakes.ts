import { telemetryHook } from "@orvia-studio/desktop-bridge";
import { onTestFinished, vi } from "vitest";

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
  hasSignal: boolean;
}

// Scripted gateway: each path answers with the given status and body; "throw" fails the request.
export function fakeGateway(answers: Record<string, { status: number; body?: unknown } | "throw">) {
  const requests: RecordedRequest[] = [];
  const fetch = vi.fn(async (url: string, init?: RequestInit) => {
    requests.push({
      url,
      method: init?.method ?? "GET",
      headers: { ...(init?.headers as Record<string, string>) },
      body: typeof init?.body === "string" ? JSON.parse(init.body) : init?.body,
      hasSignal: init?.signal instanceof AbortSignal,
    });
    const answer = answers[new URL(url).pathname] ?? { status: 404 };
    if (answer === "throw") throw new TypeError("Failed to fetch");
    const body = typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body ?? {});
    return new Response(body, { status: answer.status });
  });
  return { fetch, requests };
}

// Scripted native side, injected for the current test as the shell injects it: a value answers the
// command, an Error rejects it with the error's text. `hook` is the real bridge API over it.
export function fakeBridge(answers: Record<string, unknown>) {
  const calls: { name: string; args?: Record<string, unknown> }[] = [];
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push(args === undefined || Object.keys(args).length === 0 ? { name } : { name, args });
    const answer = answers[name];
    if (answer instanceof Error) throw answer.message;
    return answer ?? null;
  });
  window.__DESKTOP_BRIDGE__ = { invoke, listen: () => () => {} };
  onTestFinished(() => {
    delete window.__DESKTOP_BRIDGE__;
  });
  return { invoke, calls, hook: telemetryHook };
}
