import type { Skill, Visibility } from "../client/skillRecord";

export type InstallState = "owned" | "installed" | "granted" | "installable";

export function installState(skill: Pick<Skill, "owned" | "installed" | "uninstallable">): InstallState {
  if (skill.owned) return "owned";
  if (skill.installed) return skill.uninstallable === false ? "granted" : "installed";
  return "installable";
}

export const INSTALL_BADGES: Record<InstallState, string> = {
  owned: "Yours",
  installable: "Not installed",
  installed: "Installed",
  granted: "Installed",
};

export function visibilityLabel(visibility: Visibility): string {
  if (visibility === "org") return "Everyone";
  if (visibility === "team") return "Your team";
  return "Only you";
}

/** The install count line, or null where none is shown (private skills, no count). */
export function installCountText(skill: Pick<Skill, "visibility" | "installCount">): string | null {
  const count = skill.installCount;
  if (skill.visibility === "private" || count === null) return null;
  if (skill.visibility === "team" && count < 5) return "Installs shown once five people have installed";
  if (count === 0) return "No one has installed this skill in Orvia yet";
  return `${count} ${count === 1 ? "person" : "people"} installed this skill in Orvia`;
}

/** The catalog and the caller's own list as one list by id, the own entry winning, by name. */
export function mergeSkillLists(catalog: readonly Skill[], own: readonly Skill[]): Skill[] {
  const byId = new Map<string, Skill>();
  for (const skill of catalog) byId.set(skill.skillId, skill);
  for (const skill of own) byId.set(skill.skillId, skill);
  return [...byId.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

/** "My skills": owned or installed, and skills whose answer says neither. */
export function isMine(skill: Skill): boolean {
  if (skill.owned === undefined && skill.installed === undefined) return true;
  return skill.owned === true || skill.installed === true;
}

/** "Shared with me": someone else's skill that is not private. */
export function isSharedWithMe(skill: Skill): boolean {
  return skill.owned !== true && skill.visibility !== "private";
}

/** Two letters for a skill without art: the first two hyphen-separated parts, else its first two letters. */
export function skillInitials(name: string): string {
  const parts = name.split("-").filter((part) => part !== "");
  const letters = parts.length >= 2 ? (parts[0]?.[0] ?? "") + (parts[1]?.[0] ?? "") : Array.from(name.replaceAll("-", "")).slice(0, 2).join("");
  return letters.toUpperCase();
}
