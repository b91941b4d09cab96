/** Which of the module's screens a pathname opens. */
export type AppsRoute = { kind: "app"; appId: string; draft: boolean } | { kind: "governance" } | { kind: "catalog" };

const APP_PAGE = /^\/apps\/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})(\/draft)?$/i;

export function appsRoute(pathname: string): AppsRoute {
  const page = APP_PAGE.exec(pathname);
  // The gateway issues ids in lower case and looks them up as they are sent.
  if (page) return { kind: "app", appId: page[1]!.toLowerCase(), draft: page[2] !== undefined };
  if (pathname.toLowerCase() === "/apps/governance") return { kind: "governance" };
  return { kind: "catalog" };
}
