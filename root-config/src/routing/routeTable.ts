export type ActiveWhen = (location: Pick<Location, "pathname">) => boolean;
type PathTest = (pathname: string) => boolean;

export const LOCAL_APP_NAME = "@orvia-apps/local-dev";

/**
 * One section of the application: the module the router mounts there, the titlebar's default text
 * and the sidebar link it marks. The three have rules of their own: module rules follow the router
 * (prefixes ignore case), titles and links compare the path as it is.
 */
export interface Route {
  module: string;
  activeWhen: ActiveWhen;
  /** The default title and the paths it holds for; a module may still send its own through the title event. */
  title: { text: string; when: PathTest } | null;
  /** The href of the sidebar link marked on this section's paths and below them. */
  navLink: string | null;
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
// Titles of these sections hold for any path that merely begins with the name ("/builderish" too).
const startTitle =
  (start: string): PathTest =>
  (pathname) =>
    pathname.startsWith(start);

const CATALOG_APP_PATH = /^\/apps\/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(?:\/draft)?$/i;

const section = (
  module: string,
  activeWhen: ActiveWhen,
  title: Route["title"],
  navLink: string | null,
): Route => ({ module, activeWhen, title, navLink });

// Module rules are disjoint, and so are title rules: order matters only for the router's
// registration order (first appearance of each module).
export function routeTable(hostedAppSlugs: readonly string[]): Route[] {
  return [
    section("@orvia-studio/chat", ({ pathname }) => isChatRoute(pathname), { text: "Chat", when: isChatRoute }, "/"),
    section("@orvia-studio/shell-home", exactRule("/home"), { text: "Home", when: exactTitle("/home") }, "/home"),
    section(
      "@orvia-studio/shell-home",
      exactRule("/announcements"),
      { text: "Announcements", when: exactTitle("/announcements") },
      null,
    ),
    section("@orvia-studio/shell-home", exactRule("/memory"), { text: "Memory", when: exactTitle("/memory") }, "/memory"),
    section(
      "@orvia-studio/tile-connections",
      prefixRule("/connections"),
      { text: "Connections", when: exactTitle("/connections") },
      "/connections",
    ),
    section("@orvia-studio/builder", prefixRule("/builder"), { text: "Builder", when: startTitle("/builder") }, "/builder"),
    section("@orvia-studio/admin", prefixRule("/admin"), { text: "Admin", when: startTitle("/admin") }, "/admin"),
    section("@orvia-studio/skills", prefixRule("/skills"), { text: "Skills", when: startTitle("/skills") }, "/skills"),
    section("@orvia-studio/agents", prefixRule("/agents"), { text: "Agents", when: startTitle("/agents") }, "/agents"),
    section("@orvia-studio/automations", prefixRule("/automations"), null, "/automations"),
    section(
      "@orvia-studio/apps",
      ({ pathname }) => pathname === "/apps" || pathname === "/apps/governance" || CATALOG_APP_PATH.test(pathname),
      // Hosted apps live under "/apps/" too and keep this title.
      { text: "Apps", when: (pathname) => pathname === "/apps" || pathname.startsWith("/apps/") },
      "/apps",
    ),
    ...hostedAppSlugs.map((slug) => section(`@orvia-apps/${slug}`, prefixRule(`/apps/${slug}`), null, null)),
    section(LOCAL_APP_NAME, prefixRule("/apps/local-dev"), null, null),
  ];
}

export interface RouteRule {
  name: string;
  activeWhen: ActiveWhen;
}

/** One router registration per module, in the table's order; a module serving several sections is active on any. */
export function routeRules(hostedAppSlugs: readonly string[]): RouteRule[] {
  const rules = new Map<string, ActiveWhen[]>();
  for (const { module, activeWhen } of routeTable(hostedAppSlugs)) {
    rules.set(module, [...(rules.get(module) ?? []), activeWhen]);
  }
  return [...rules].map(([name, tests]) => ({
    name,
    activeWhen: tests.length === 1 ? tests[0]! : (location) => tests.some((test) => test(location)),
  }));
}

const SECTIONS = routeTable([]);
const DEFAULT_TITLE = "Orvia Studio";

export function routeTitle(pathname: string): string {
  return SECTIONS.find(({ title }) => title?.when(pathname))?.title?.text ?? DEFAULT_TITLE;
}

/** The sidebar's links, in the table's order; the shell document carries exactly these. */
export const NAV_LINKS: readonly string[] = SECTIONS.flatMap(({ navLink }) => (navLink === null ? [] : [navLink]));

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
