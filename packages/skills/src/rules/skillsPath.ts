export type SkillsRoute = { page: "library" } | { page: "new" } | { page: "detail"; skillId: string };

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The page of a /skills address; a trailing slash is ignored and an unknown address shows the library. */
export function parseSkillsPath(pathname: string): SkillsRoute {
  const path = pathname.replace(/\/+$/, "");
  if (path === "/skills/new" || path === "/skills/import") return { page: "new" };
  const detail = /^\/skills\/([^/]+)$/.exec(path);
  const id = detail?.[1];
  if (id !== undefined && UUID.test(id)) return { page: "detail", skillId: id };
  return { page: "library" };
}
