import type { AppSummary } from "../client/appSummary";

export type InventoryFilter = "all" | "reaches" | "unapproved";

const reaches = (app: AppSummary) => (app.manifest?.tools.length ?? 0) > 0;

export function inventoryRows(apps: readonly AppSummary[], filter: InventoryFilter): AppSummary[] {
  if (filter === "reaches") return apps.filter(reaches);
  if (filter === "unapproved") return apps.filter((app) => reaches(app) && app.granteeCount === 0);
  return [...apps];
}

export function governanceFigures(apps: readonly AppSummary[]) {
  const reaching = apps.filter(reaches).length;
  return {
    total: apps.length,
    reaching,
    reachingNote: apps.length === 0 ? "No apps yet" : Math.round((reaching / apps.length) * 100) + "% of the catalog",
  };
}
