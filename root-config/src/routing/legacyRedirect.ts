// "/index.html" is the document the desktop window opens at start; without this entry no module's rule
// matches it and a signed-in start would show an empty main area instead of the chat page.
const LEGACY_ROUTES: Readonly<Record<string, string>> = { "/inbox": "/agents/inbox", "/index.html": "/" };

// Returns the address to replace the current one with, or null when the path is not a legacy route.
export function legacyRedirect(location: Pick<Location, "pathname" | "search" | "hash">): string | null {
  const { pathname } = location;
  const path = pathname.length > 1 && pathname.endsWith("/") ? pathname.slice(0, -1) : pathname;
  const target = Object.hasOwn(LEGACY_ROUTES, path) ? LEGACY_ROUTES[path] : undefined;
  return target === undefined ? null : target + location.search + location.hash;
}
