export function isChatRoute(pathname: string): boolean {
  return pathname === "/" || pathname === "/c" || pathname.startsWith("/c/");
}

export function isBuilderRoute(pathname: string): boolean {
  return pathname === "/builder" || pathname.startsWith("/builder/");
}

const ROUTE_TITLES: Readonly<Record<string, string>> = {
  "/": "Chat",
  "/home": "Home",
  "/announcements": "Announcements",
  "/agents": "Agents",
  "/apps": "Apps",
  "/builder": "Builder",
  "/skills": "Skills",
  "/connections": "Connections",
  "/memory": "Memory",
  "/admin": "Admin",
};

const DEFAULT_TITLE = "Orvia Studio";

export function routeTitle(pathname: string): string {
  const exact = ROUTE_TITLES[pathname];
  if (exact !== undefined) return exact;
  if (isChatRoute(pathname)) return "Chat";
  if (pathname.startsWith("/apps/")) return "Apps";
  if (pathname.startsWith("/builder")) return "Builder";
  if (pathname.startsWith("/skills")) return "Skills";
  if (pathname.startsWith("/agents")) return "Agents";
  if (pathname.startsWith("/admin")) return "Admin";
  return DEFAULT_TITLE;
}

// Longest matching href wins; among equals the first in document order. "/" matches only itself.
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
