import { GatewayAuthError } from "@orvia-studio/sdk";
import type { AppsClient } from "../client/appsClient";
import type { AccessPreview, AppSource } from "../client/appSource";
import type { AppDetail } from "../client/appSummary";
import { PLATFORM_APPS } from "../catalog/platformApps";

export type LoadState =
  | { kind: "loading" }
  | { kind: "auth" }
  | { kind: "unfinished"; detail: AppDetail }
  | { kind: "noaccess"; preview: AccessPreview }
  | { kind: "notfound" }
  | { kind: "error" }
  | { kind: "ready"; detail: AppDetail; source: AppSource };

/** A load ends in a state, or sends the browser to a platform app's own route. */
export type LoadOutcome = LoadState | { kind: "redirect"; route: string };

// The gateway answers a missing app and one the caller may not open alike, in these exact words.
const NO_ACCESS = "not found or no access";

type Reads = Pick<AppsClient, "get" | "source" | "accessPreview">;

async function failure(apps: Reads, appId: string, error: unknown): Promise<LoadOutcome> {
  if (error instanceof GatewayAuthError) return { kind: "auth" };
  if (!(error instanceof Error) || error.message !== NO_ACCESS) return { kind: "error" };
  try {
    return { kind: "noaccess", preview: await apps.accessPreview(appId) };
  } catch {
    return { kind: "notfound" };
  }
}

/** Reads the detail and the source together and decides what the page can show. */
export async function loadApp(apps: Reads, appId: string): Promise<LoadOutcome> {
  const detailRead = apps.get(appId);
  const sourceRead = apps.source(appId);
  // The source is not needed for every outcome; its failure must not go unobserved then.
  sourceRead.catch(() => undefined);
  try {
    const detail = await detailRead;
    // Platform apps live on their own route; their record says nothing about files here.
    if (detail.app.tier === "mife") {
      const platform = PLATFORM_APPS[detail.app.name];
      return platform ? { kind: "redirect", route: platform.route } : { kind: "notfound" };
    }
    if (detail.app.latestVersion === 0) return { kind: "unfinished", detail };
    return { kind: "ready", detail, source: await sourceRead };
  } catch (error) {
    return failure(apps, appId, error);
  }
}
