import type { AppSummary } from "../client/appSummary";

/** The list with one app's fields replaced, wherever that app appears. */
export const withFields = (apps: readonly AppSummary[], appId: string, fields: Partial<AppSummary>): AppSummary[] =>
  apps.map((app) => (app.appId === appId ? { ...app, ...fields } : app));

/** The pinned list after a pin (appended) or an unpin (removed). */
export function pinnedAfter(pinned: readonly AppSummary[], app: AppSummary, on: boolean): AppSummary[] {
  const rest = pinned.filter((entry) => entry.appId !== app.appId);
  return on ? [...rest, { ...app, pinned: true }] : rest;
}

/** Undoes pinnedAfter exactly: an unpinned app goes back where it was. */
export function pinnedRestored(
  pinned: readonly AppSummary[],
  before: readonly AppSummary[],
  appId: string,
): AppSummary[] {
  const index = before.findIndex((entry) => entry.appId === appId);
  const rest = pinned.filter((entry) => entry.appId !== appId);
  if (index === -1) return rest;
  return [...rest.slice(0, index), before[index]!, ...rest.slice(index)];
}
