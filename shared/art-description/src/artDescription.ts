// What generated art is drawn from: one short text per agent or skill. The image service draws the
// same picture for the same text, so the text must not change with details nobody sees.

export const MAX_ART_DESCRIPTION = 400;
const MAX_SUMMARISED = 4000;
const SEPARATOR = " — ";

export interface ArtSubject {
  name: string;
  description: string;
  /** The Markdown steps (an agent's instructions, a skill's body). */
  instructions: string;
  /** What the person typed as art direction; when given it replaces description and steps. */
  direction: string;
}

const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

// Cuts on code points, so an emoji is never split into a lone surrogate.
const cut = (text: string, length: number) => Array.from(text).slice(0, Math.max(0, length)).join("");
const lengthOf = (text: string) => Array.from(text).length;

/** The steps as plain words: no front matter, code, link targets, rules, block markers or emphasis. */
export function instructionsSummary(instructions: string): string {
  const text = cut(instructions, MAX_SUMMARISED)
    .replace(/^\uFEFF?---\r?\n[\s\S]*?\r?\n---(?:\r?\n|$)/, "")
    .replace(/```[\s\S]*?(?:```|$)/g, " ")
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/`[^`\n]*`/g, " ")
    .replace(/^[ \t]*([-*_])(?:[ \t]*\1){2,}[ \t]*$/gm, " ")
    .replace(/^[ \t]{0,3}#{1,6}[ \t]+/gm, "")
    .replace(/^[ \t]*(?:>[ \t]?)+/gm, "")
    .replace(/^[ \t]*(?:[-*+]|\d+[.)])[ \t]+/gm, "")
    .replace(/(\*\*|__|~~)(.+?)\1/g, "$2")
    .replace(/(^|[^\w*])[*_]([^*_\n]+)[*_](?=[^\w*]|$)/g, "$1$2");
  return collapse(text);
}

/**
 * At most 400 characters: "<name> — <direction>" when a direction is typed, else the name, then the
 * description and the steps' summary while they fit. A part that does not fit is cut to the room
 * left when at least 1 (description) or 24 (steps) characters remain, else left out.
 */
export function artDescription({ name, description, instructions, direction }: ArtSubject): string {
  if (direction.trim() !== "") return cut(collapse(`${name}${SEPARATOR}${direction}`), MAX_ART_DESCRIPTION);
  let text = collapse(name);
  const add = (part: string, minimumRoom: number) => {
    if (part === "") return;
    const room = MAX_ART_DESCRIPTION - lengthOf(text) - SEPARATOR.length;
    if (lengthOf(part) <= room) text += SEPARATOR + part;
    else if (room >= minimumRoom) text += SEPARATOR + cut(part, room);
  };
  add(collapse(description), 1);
  add(instructionsSummary(instructions), 24);
  return cut(text, MAX_ART_DESCRIPTION);
}
