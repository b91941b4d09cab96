export type PlatformIcon = "apps" | "gauge" | "code" | "inbox" | "clipboard" | "chart";

/** The hosted platform apps by catalog name: the same six the module registry routes. */
export const PLATFORM_APPS: Readonly<Record<string, { route: string; icon: PlatformIcon }>> = {
  "Team Links": { route: "/apps/team-links", icon: "apps" },
  "Team Pulse": { route: "/apps/team-pulse", icon: "gauge" },
  "Snippet Shelf": { route: "/apps/snippets", icon: "code" },
  "Request Desk": { route: "/apps/request-desk", icon: "inbox" },
  "Launch Checklist": { route: "/apps/checklists", icon: "clipboard" },
  "Metrics Log": { route: "/apps/metrics-log", icon: "chart" },
};

export function appLink(app: { appId: string; tier: string; name: string }): string | null {
  if (app.tier === "artifact") return "/apps/" + encodeURIComponent(app.appId);
  if (app.tier === "mife") return PLATFORM_APPS[app.name]?.route ?? null;
  return null;
}
