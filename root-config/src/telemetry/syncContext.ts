import type { FetchLike } from "@orvia-studio/sdk";

export type TelemetryOutcome = "opted_out" | "absent" | "installed" | "degraded";

export type Invoke = (name: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface SyncContext {
  invoke: Invoke;
  // The page's own fetch: these calls never go through the desktop HTTP client.
  fetch: FetchLike;
  gatewayBaseUrl: string;
  token: string;
  optedOut: boolean;
}

const REQUEST_TIMEOUT_MS = 5000;

export function telemetryRequest(
  context: SyncContext,
  path: string,
  body?: unknown,
): Promise<Response> {
  const headers: Record<string, string> = { authorization: "Bearer " + context.token };
  if (body !== undefined) headers["content-type"] = "application/json";
  return context.fetch(context.gatewayBaseUrl + path, {
    method: "POST",
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: typeof AbortSignal.timeout === "function" ? AbortSignal.timeout(REQUEST_TIMEOUT_MS) : undefined,
  });
}
