import type { TelemetryHook } from "@orvia-studio/desktop-bridge";
import { sendGatewayRequest, type GatewayConnection } from "@orvia-studio/sdk";

export type TelemetryOutcome = "opted_out" | "absent" | "installed" | "degraded";

export interface SyncContext {
  hook: TelemetryHook;
  // Its fetch is the page's own: these calls never go through the desktop HTTP client.
  gateway: GatewayConnection;
  optedOut: boolean;
}

const REQUEST_TIMEOUT_MS = 5000;

export function telemetryRequest(
  context: SyncContext,
  path: string,
  body?: unknown,
): Promise<Response> {
  return sendGatewayRequest(context.gateway, {
    method: "POST",
    path,
    json: body,
    sessionId: false,
    signal: typeof AbortSignal.timeout === "function" ? AbortSignal.timeout(REQUEST_TIMEOUT_MS) : undefined,
  });
}
