import type { AppSummary } from "../client/appSummary";
import { approvalStatus } from "./presentation";

export type TabKey = "mine" | "shared" | "org" | "platform" | "templates";
export type SortKey = "updated" | "opens" | "name";

export interface CatalogTab {
  key: TabKey;
  label: string;
  scope: "mine" | "shared" | "org" | "templates";
}

export const CATALOG_TABS: readonly CatalogTab[] = [
  { key: "mine", label: "My Apps", scope: "mine" },
  { key: "shared", label: "Shared with me", scope: "shared" },
  { key: "org", label: "All apps", scope: "org" },
  { key: "platform", label: "Platform apps", scope: "org" },
  { key: "templates", label: "Start from something", scope: "templates" },
];

export const SORT_OPTIONS: readonly { key: SortKey; label: string }[] = [
  { key: "updated", label: "Recently updated" },
  { key: "opens", label: "Most opened" },
  { key: "name", label: "Name" },
];

export interface ListView {
  tab: TabKey;
  search: string;
  connectedOnly: boolean;
  needsApproval: boolean;
  sort: SortKey;
}

/** The loaded list as the tab holds it: the platform tab keeps platform apps only. */
export function tabApps(apps: readonly AppSummary[], tab: TabKey): AppSummary[] {
  return tab === "platform" ? apps.filter((app) => app.tier === "mife") : [...apps];
}

const byUpdated = (a: AppSummary, b: AppSummary) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0);

function sorted(apps: AppSummary[], sort: SortKey): AppSummary[] {
  if (sort === "name") return apps.sort((a, b) => a.name.localeCompare(b.name));
  if (sort === "updated") return apps.sort(byUpdated);
  const platform = apps.filter((app) => app.tier === "mife").sort(byUpdated);
  const rest = apps.filter((app) => app.tier !== "mife").sort((a, b) => b.viewCount - a.viewCount);
  return [...platform, ...rest];
}

export function visibleApps(apps: readonly AppSummary[], view: ListView): AppSummary[] {
  const query = view.search.trim().toLowerCase();
  const kept = tabApps(apps, view.tab).filter((app) => {
    if (query !== "" && !app.name.toLowerCase().includes(query) && !app.description.toLowerCase().includes(query)) {
      return false;
    }
    const status = approvalStatus(app);
    if (view.connectedOnly && status === "none") return false;
    return !view.needsApproval || status === "needs-approval";
  });
  const ordered = sorted(kept, view.sort);
  return [...ordered.filter((app) => !app.notForMe), ...ordered.filter((app) => app.notForMe)];
}

export function waitingOnApproval(apps: readonly AppSummary[], tab: TabKey): number {
  return tabApps(apps, tab).filter((app) => approvalStatus(app) === "needs-approval").length;
}

export function attentionHeadline(count: number): string {
  return count === 1 ? "1 app is waiting on your approval" : count + " apps are waiting on your approval";
}
