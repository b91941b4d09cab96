import { expect, it } from "vitest";
import { parseSkillsPath } from "./skillsPath";

const id = "8C2F4B1A-7d3e-4f5a-9b6c-0e1d2a3b4c01";
it.each([
  ["/skills", { page: "library" }],
  ["/skills/", { page: "library" }],
  ["/skills/browse", { page: "library" }],
  ["/skills/new", { page: "new" }],
  ["/skills/new/", { page: "new" }],
  ["/skills/import", { page: "new" }],
  [`/skills/${id}`, { page: "detail", skillId: id }],
  [`/skills/${id}/`, { page: "detail", skillId: id }],
  ["/skills/not-an-id", { page: "library" }],
  [`/skills/${id}/extra`, { page: "library" }],
])("%s", (path, route) => {
  expect(parseSkillsPath(path)).toEqual(route);
});
