import { readItem, writeItem } from "../chrome/safeStorage";
import { removeItem } from "../settings/removeItem";

export const TELEMETRY_OPT_OUT_KEY = "orvia.telemetryOptOut";
export const TELEMETRY_NOTICE_SEEN_KEY = "orvia.telemetryNoticeSeen";

export function isTelemetryOptedOut(storage: Storage | undefined): boolean {
  return readItem(storage, TELEMETRY_OPT_OUT_KEY) === "true";
}

export function setTelemetryOptOut(storage: Storage | undefined, optedOut: boolean): void {
  if (optedOut) writeItem(storage, TELEMETRY_OPT_OUT_KEY, "true");
  else removeItem(storage, TELEMETRY_OPT_OUT_KEY);
}

export function isTelemetryNoticeSeen(storage: Storage | undefined): boolean {
  return readItem(storage, TELEMETRY_NOTICE_SEEN_KEY) === "true";
}

export function markTelemetryNoticeSeen(storage: Storage | undefined): void {
  writeItem(storage, TELEMETRY_NOTICE_SEEN_KEY, "true");
}
