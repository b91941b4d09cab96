import { gatewayUrl } from "@orvia-studio/sdk";
import { reportEnrollment } from "./reportEnrollment";
import { telemetryRequest, type SyncContext, type TelemetryOutcome } from "./syncContext";

async function issuedToken(response: Response): Promise<string | null> {
  if (!response.ok) return null;
  const body: unknown = await response.json();
  const token = typeof body === "object" && body !== null ? (body as { token?: unknown }).token : undefined;
  return typeof token === "string" && token.trim() !== "" ? token : null;
}

async function run(context: SyncContext): Promise<TelemetryOutcome> {
  if (context.optedOut) {
    await context.hook.uninstall();
    return "opted_out";
  }
  if (!(await context.hook.detect())) return "absent";
  const token = await issuedToken(await telemetryRequest(context, "/v1/telemetry/token"));
  if (token === null) return "degraded";
  await context.hook.install({ token, ingestUrl: gatewayUrl(context.gateway.gatewayBaseUrl, "/v1/telemetry/client") });
  return "installed";
}

// Never rejects: any failure, including a failed uninstall, ends as "degraded".
export async function syncTelemetryHook(context: SyncContext): Promise<TelemetryOutcome> {
  let outcome: TelemetryOutcome;
  try {
    outcome = await run(context);
  } catch {
    outcome = "degraded";
  }
  await reportEnrollment(context, outcome, outcome === "installed");
  return outcome;
}
