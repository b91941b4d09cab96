import { describe, expect, it } from "vitest";
import { skillFromJson, type Skill } from "../client/skillRecord";
import { INSTALL_BADGES, installCountText, installState, isMine, isSharedWithMe, mergeSkillLists, skillInitials } from "./skillState";

function skill(fields: Record<string, unknown>): Skill {
  const parsed = skillFromJson({ skillId: "id", name: "n", ...fields });
  if (!parsed) throw new Error("fixture");
  return parsed;
}

describe("installState", () => {
  it.each([
    [{ owned: true, installed: true, uninstallable: false }, "owned", "Yours"],
    [{ owned: false, installed: true, uninstallable: false }, "granted", "Installed"],
    [{ owned: false, installed: true, uninstallable: true }, "installed", "Installed"],
    [{ installed: true }, "installed", "Installed"],
    [{ owned: false, installed: false }, "installable", "Not installed"],
    [{}, "installable", "Not installed"],
  ])("%j is %s", (fields, state, badge) => {
    const s = skill(fields);
    expect(installState(s)).toBe(state);
    expect(INSTALL_BADGES[installState(s)]).toBe(badge);
  });
});

describe("installCountText", () => {
  it.each([
    ["private", 12, null],
    ["org", null, null],
    ["team", 4, "Installs shown once five people have installed"],
    ["team", 5, "5 people installed this skill in Orvia"],
    ["org", 0, "No one has installed this skill in Orvia yet"],
    ["org", 1, "1 person installed this skill in Orvia"],
    ["org", 2, "2 people installed this skill in Orvia"],
  ])("%s with %j installs", (visibility, installCount, text) => {
    expect(installCountText(skill({ visibility, installCount }))).toBe(text);
  });
});

describe("lists", () => {
  it("shows a skill in both lists once, with the own list's fields", () => {
    const catalog = [
      skill({ skillId: "b", name: "b", installed: false, installCount: 3 }),
      skill({ skillId: "a", name: "a" }),
    ];
    const own = [skill({ skillId: "b", name: "b", installed: true, installCount: 4 }), skill({ skillId: "c", name: "c", owned: true })];
    const merged = mergeSkillLists(catalog, own);
    expect(merged.map((s) => [s.skillId, s.installed, s.installCount])).toEqual([
      ["a", undefined, null],
      ["b", true, 4],
      ["c", undefined, null],
    ]);
  });

  it.each([
    [{ owned: true, visibility: "private" }, true, false],
    [{ owned: false, installed: true, visibility: "org" }, true, true],
    [{ owned: false, installed: false, visibility: "org" }, false, true],
    [{ owned: false, installed: false, visibility: "private" }, false, false],
    [{ visibility: "team" }, true, true],
  ])("%j: mine %s, shared %s", (fields, mine, shared) => {
    expect(isMine(skill(fields))).toBe(mine);
    expect(isSharedWithMe(skill(fields))).toBe(shared);
  });

  it.each([
    ["cycle-count-variance", "CC"],
    ["report", "RE"],
    ["-x-", "X"],
    ["é", "É"],
  ])("initials of %j are %j", (name, initials) => {
    expect(skillInitials(name)).toBe(initials);
  });
});

describe("skillFromJson", () => {
  it("reads what it can and leaves the rest unknown", () => {
    expect(skillFromJson({ skillId: "x", visibility: "galaxy", departments: ["a", 2], installCount: "9", owned: "yes" })).toMatchObject({
      visibility: "private",
      departments: ["a"],
      installCount: null,
      owned: undefined,
    });
    expect(skillFromJson({ name: "no id" })).toBeNull();
  });
});
