import { telemetryRequest, type SyncContext, type TelemetryOutcome } from "./syncContext";

const COMPANION_VERSION = "0.1.0";

export function reportOs(userAgent: string): "windows" | "macos" | "linux" {
  if (userAgent.includes("Win")) return "windows";
  if (userAgent.includes("Mac")) return "macos";
  return "linux";
}

export function enrollmentReport(state: TelemetryOutcome, hookInstalled: boolean, userAgent: string) {
  return {
    ts: new Date().toISOString(),
    runtime: { name: "claude_code" },
    companion_version: COMPANION_VERSION,
    os: reportOs(userAgent),
    state,
    otel_configured: false,
    hook_installed: hookInstalled,
  };
}

// Best effort: a report that cannot be sent is dropped, and the answer is never read.
export async function reportEnrollment(
  context: SyncContext,
  state: TelemetryOutcome,
  hookInstalled: boolean,
): Promise<void> {
  try {
    await telemetryRequest(
      context,
      "/v1/telemetry/enroll",
      enrollmentReport(state, hookInstalled, globalThis.navigator?.userAgent ?? ""),
    );
  } catch {
    return;
  }
}
