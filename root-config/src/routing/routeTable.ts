export type ActiveWhen = (location: Pick<Location, "pathname">) => boolean;
type PathTest = (pathname: string) => boolean;

export const LOCAL_APP_NAME = "@orvia-apps/local-dev";

/**
 * One module of the application: the rule that makes the router mount it, the titlebar's default
 * texts on its paths and the sidebar links it marks. Each has a rule of its own: module rules follow
 * the router (prefixes ignore case), titles and links compare the path as it is.
 */
export interface Route {
  name: string;
  activeWhen: ActiveWhen;
  /** Default titles with the paths each holds for; a module may still send its own through the title event. */
  titles: readonly (readonly [text: string, when: PathTest])[];
  /** Hrefs of the sidebar links marked on these paths and below them. */
  navLinks: readonly string[];
}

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

export function isChatRoute(pathname: string): boolean {
  return pathname === "/" || pathname === "/c" || pathname.startsWith("/c/");
}

export function isBuilderRoute(pathname: string): boolean {
  return pathname === "/builder" || pathname.startsWith("/builder/");
}

const exactTitle =
  (path: string): PathTest =>
  (pathname) =>
    pathname === path;

const CATALOG_APP_PATH = /^\/apps\/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(?:\/draft)?$/i;

// Builder, admin, skills and agents: a prefix rule, a title for any path beginning with the name
// ("/builderish" too) and the link of the same path.
const section = (name: string, path: string, title: string): Route => ({
  name,
  activeWhen: prefixRule(path),
  titles: [[title, (pathname) => pathname.startsWith(path)]],
  navLinks: [path],
});

// Module rules are disjoint, and so are title rules: the order is only the router's registration order.
export function routeTable(hostedAppSlugs: readonly string[]): Route[] {
  return [
    { name: "@orvia-studio/chat", activeWhen: ({ pathname }) => isChatRoute(pathname), titles: [["Chat", isChatRoute]], navLinks: ["/"] },
    {
      name: "@orvia-studio/shell-home",
      activeWhen: exactRule("/home", "/announcements", "/memory"),
      titles: [
        ["Home", exactTitle("/home")],
        ["Announcements", exactTitle("/announcements")],
        ["Memory", exactTitle("/memory")],
      ],
      navLinks: ["/home", "/memory"],
    },
    {
      name: "@orvia-studio/tile-connections",
      activeWhen: prefixRule("/connections"),
      titles: [["Connections", exactTitle("/connections")]],
      navLinks: ["/connections"],
    },
    section("@orvia-studio/builder", "/builder", "Builder"),
    section("@orvia-studio/admin", "/admin", "Admin"),
    section("@orvia-studio/skills", "/skills", "Skills"),
    section("@orvia-studio/agents", "/agents", "Agents"),
    { name: "@orvia-studio/automations", activeWhen: prefixRule("/automations"), titles: [], navLinks: ["/automations"] },
    {
      name: "@orvia-studio/apps",
      activeWhen: ({ pathname }) => pathname === "/apps" || pathname === "/apps/governance" || CATALOG_APP_PATH.test(pathname),
      // Hosted apps live under "/apps/" too and keep this title.
      titles: [["Apps", (pathname) => pathname === "/apps" || pathname.startsWith("/apps/")]],
      navLinks: ["/apps"],
    },
    ...hostedAppSlugs.map((slug) => ({ name: `@orvia-apps/${slug}`, activeWhen: prefixRule(`/apps/${slug}`), titles: [], navLinks: [] })),
    { name: LOCAL_APP_NAME, activeWhen: prefixRule("/apps/local-dev"), titles: [], navLinks: [] },
  ];
}

const TITLES = routeTable([]).flatMap(({ titles }) => titles);
const DEFAULT_TITLE = "Orvia Studio";

export function routeTitle(pathname: string): string {
  return TITLES.find(([, when]) => when(pathname))?.[0] ?? DEFAULT_TITLE;
}

/** The sidebar's links, in the table's order; the shell document carries exactly these. */
export const NAV_LINKS: readonly string[] = routeTable([]).flatMap(({ navLinks }) => navLinks);

// Longest matching href wins; among equals the first in order. "/" matches only itself.
export function pickActiveHref(hrefs: readonly string[], pathname: string): string | null {
  const path = isChatRoute(pathname) ? "/" : pathname;
  let winner: string | null = null;
  for (const href of hrefs) {
    const base = href.endsWith("/") ? href.slice(0, -1) : href;
    const matches = href === path || (base !== "" && path.startsWith(base + "/"));
    if (matches && (winner === null || href.length > winner.length)) winner = href;
  }
  return winner;
}
