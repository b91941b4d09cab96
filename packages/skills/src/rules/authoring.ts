import { writeSkillFile } from "@orvia-studio/skill-file";

export const MAX_DESCRIPTION_LENGTH = 1024;
export const MAX_NAME_LENGTH = 64;
const MAX_HANDOFF_MESSAGE = 2000;

export interface NameRule {
  label: string;
  passes: boolean;
}

/** The live checklist of a new skill's name against the org catalog's names. */
export function nameRules(name: string, catalogNames: readonly string[]): NameRule[] {
  const lower = name.toLowerCase();
  return [
    { label: "Lowercase letters, numbers and hyphens — no spaces", passes: /^[a-z0-9-]+$/.test(name) },
    {
      label: "No double hyphens, and does not start or end with one",
      passes: name !== "" && !name.includes("--") && !name.startsWith("-") && !name.endsWith("-"),
    },
    { label: `${name.length} of ${MAX_NAME_LENGTH} characters`, passes: name.length >= 1 && name.length <= MAX_NAME_LENGTH },
    {
      label: "No other skill in the org catalog uses this name",
      passes: name !== "" && !catalogNames.some((other) => other.toLowerCase() === lower),
    },
  ];
}

export interface SkillDraft {
  name: string;
  description: string;
  body: string;
}

export function canSave(draft: SkillDraft, catalogNames: readonly string[]): boolean {
  const description = draft.description.trim();
  return (
    nameRules(draft.name, catalogNames).every((rule) => rule.passes) &&
    description !== "" &&
    description.length <= MAX_DESCRIPTION_LENGTH &&
    draft.body.trim() !== ""
  );
}

export const assembledFile = (draft: SkillDraft) => writeSkillFile(draft);

/** Tokens a text adds to every session: its length over 3.6, to the nearest 5. */
export function tokenEstimate(text: string): number {
  return Math.round(text.length / 3.6 / 5) * 5;
}

/**
 * The chat address that starts a skill conversation. The message is cut on code points: a cut inside
 * a surrogate pair would leave a lone half, which encodeURIComponent refuses.
 */
export function chatHandoffUrl(name: string, description: string): string {
  const lines = [
    "Help me write a new Orvia skill. Ask me what it should do, then draft it with draft_skill so I can review and save it.",
  ];
  if (name.trim() !== "") lines.push(`Name: ${name.trim()}`);
  if (description.trim() !== "") lines.push(`What it is for: ${description.trim()}`);
  const message = Array.from(lines.join("\n")).slice(0, MAX_HANDOFF_MESSAGE).join("");
  return "/?q=" + encodeURIComponent(message);
}
