export type ActiveWhen = (location: Pick<Location, "pathname">) => boolean;

export interface RouteRule {
  name: string;
  activeWhen: ActiveWhen;
}

export const LOCAL_APP_NAME = "@orvia-apps/local-dev";

// The router's path rule: the path itself or anything below it, ignoring case.
export function prefixRule(path: string): ActiveWhen {
  const base = path.toLowerCase();
  return ({ pathname }) => {
    const lower = pathname.toLowerCase();
    return lower === base || lower.startsWith(base + "/");
  };
}

const exactRule =
  (...paths: string[]): ActiveWhen =>
  ({ pathname }) =>
    paths.includes(pathname);

const CATALOG_APP_PATH = /^\/apps\/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(?:\/draft)?$/i;

// Registration order matters only for readability: the rules are disjoint.
export function routeRules(hostedAppSlugs: readonly string[]): RouteRule[] {
  return [
    {
      name: "@orvia-studio/chat",
      activeWhen: ({ pathname }) => pathname === "/" || pathname === "/c" || pathname.startsWith("/c/"),
    },
    { name: "@orvia-studio/shell-home", activeWhen: exactRule("/home", "/announcements", "/memory") },
    { name: "@orvia-studio/tile-connections", activeWhen: prefixRule("/connections") },
    { name: "@orvia-studio/builder", activeWhen: prefixRule("/builder") },
    { name: "@orvia-studio/admin", activeWhen: prefixRule("/admin") },
    { name: "@orvia-studio/skills", activeWhen: prefixRule("/skills") },
    { name: "@orvia-studio/agents", activeWhen: prefixRule("/agents") },
    { name: "@orvia-studio/automations", activeWhen: prefixRule("/automations") },
    {
      name: "@orvia-studio/apps",
      activeWhen: ({ pathname }) =>
        pathname === "/apps" || pathname === "/apps/governance" || CATALOG_APP_PATH.test(pathname),
    },
    ...hostedAppSlugs.map((slug) => ({ name: `@orvia-apps/${slug}`, activeWhen: prefixRule(`/apps/${slug}`) })),
    { name: LOCAL_APP_NAME, activeWhen: prefixRule("/apps/local-dev") },
  ];
}
