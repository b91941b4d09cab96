import type { SkillSummary } from "../client";

/** The "/<query>" that ends the text before the caret; `start` is the index of the "/". */
export interface SlashQuery {
  start: number;
  query: string;
}

const SLASH_BEFORE_CARET = /(?:^|\s)\/([A-Za-z0-9_-]*)$/;
const SKILL_NAME_CHAR = /[A-Za-z0-9_-]/;
const WHITESPACE = /\s/;

export function findSlashQuery(text: string, caret: number): SlashQuery | null {
  const match = SLASH_BEFORE_CARET.exec(text.slice(0, caret));
  if (!match) return null;
  const query = match[1] ?? "";
  return { start: caret - query.length - 1, query };
}

function rankOf(skill: SkillSummary, query: string): number | null {
  const name = skill.name.toLowerCase();
  if (name.startsWith(query)) return 0;
  if (name.includes(query)) return 1;
  if (skill.description.toLowerCase().includes(query)) return 2;
  return null;
}

/** Skills offered for a query: all in order for "", else name prefix, name, then description matches. */
export function matchSkills(skills: readonly SkillSummary[], query: string): SkillSummary[] {
  if (query === "") return [...skills];
  const lowered = query.toLowerCase();
  return skills
    .flatMap((skill) => {
      const rank = rankOf(skill, lowered);
      return rank === null ? [] : [{ skill, rank }];
    })
    .sort((a, b) => a.rank - b.rank || a.skill.name.localeCompare(b.skill.name))
    .map(({ skill }) => skill);
}

/** Replaces "/<query>" with "/<name> " (reusing a space that already follows); the caret lands after it. */
export function insertSkill(
  text: string,
  caret: number,
  slash: SlashQuery,
  name: string,
): { text: string; caret: number } {
  const after = text.slice(caret);
  const inserted = "/" + name + (after.startsWith(" ") ? "" : " ");
  return {
    text: text.slice(0, slash.start) + inserted + after,
    caret: slash.start + name.length + 2,
  };
}

/** Whether "/<name>" stands in the text as a whole token. */
export function containsSkillToken(text: string, name: string): boolean {
  const token = "/" + name;
  for (let at = text.indexOf(token); at !== -1; at = text.indexOf(token, at + 1)) {
    const before = text[at - 1];
    const after = text[at + token.length];
    const startsToken = before === undefined || WHITESPACE.test(before);
    const endsToken = after === undefined || !SKILL_NAME_CHAR.test(after);
    if (startsToken && endsToken) return true;
  }
  return false;
}
