import { readSkillFile } from "@orvia-studio/skill-file";

/** What a `draft_skill` call drafts: its arguments, possibly still streaming. */
export interface SkillDraftArgs {
  name: string;
  content: string;
  replaces: string | undefined;
}

export function readSkillDraftArgs(input: unknown): SkillDraftArgs {
  const args = (typeof input === "object" && input !== null ? input : {}) as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const replaces = text(args["replaces"]).trim();
  return { name: text(args["name"]).trim(), content: text(args["content"]), replaces: replaces === "" ? undefined : replaces };
}

// A first line "---" whose closing "---" line has not streamed in yet.
function opensFrontMatterWithoutClosing(content: string): boolean {
  const lines = content.replace(/^\uFEFF/, "").split(/\r?\n/);
  return lines[0] === "---" && !lines.slice(1).includes("---");
}

/** The Markdown the card shows: the body after the front matter, nothing while that is still open. */
export function skillDraftBody(content: string, streaming: boolean): string {
  if (streaming && opensFrontMatterWithoutClosing(content)) return "";
  return readSkillFile(content).body;
}
