/** What an `ask_user` call offers, read from its arguments with labels made safe to show as buttons. */

export const LABEL_LIMIT = 60;
export const HINT_LIMIT = 120;

export interface ChoiceOption {
  label: string;
  hint: string | undefined;
}

export interface Choice {
  question: string;
  context: string | undefined;
  options: ChoiceOption[];
  allowOther: boolean;
}

// Characters that render as nothing yet are not format characters: Hangul fillers, braille blank and the like.
const INVISIBLE_FILLERS = /[\u115F\u1160\u3164\uFFA0\u2800\u180E]/gu;
const WHITESPACE_CONTROLS = /[\t\n\v\f\r\u0085\u2028\u2029]/gu;
const CONTROL_AND_FORMAT = /[\p{Cc}\p{Cf}]/gu;
const MARK_RUNS = /(\p{M}{2})\p{M}+/gu;

/** A label with hidden characters removed, stacked marks cut to two, whitespace collapsed, at most `limit` characters. */
export function cleanLabel(text: string, limit: number): string {
  const cleaned = text
    .replace(WHITESPACE_CONTROLS, " ")
    .replace(CONTROL_AND_FORMAT, "")
    .replace(INVISIBLE_FILLERS, "")
    .replace(MARK_RUNS, "$1")
    .replace(/\s+/gu, " ")
    .trim();
  return Array.from(cleaned).slice(0, limit).join("").trim();
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The choice the arguments offer; null when they are not one. `complete` asks for the two options a finished call needs. */
export function parseChoice(input: unknown, complete: boolean): Choice | null {
  if (!isRecord(input) || typeof input["question"] !== "string" || input["question"].trim() === "") return null;
  const options = (Array.isArray(input["options"]) ? input["options"] : []).flatMap((entry): ChoiceOption[] => {
    if (!isRecord(entry) || typeof entry["label"] !== "string") return [];
    const label = cleanLabel(entry["label"], LABEL_LIMIT);
    if (label === "") return [];
    const hint = typeof entry["hint"] === "string" ? cleanLabel(entry["hint"], HINT_LIMIT) : "";
    return [{ label, hint: hint === "" ? undefined : hint }];
  });
  if (complete && options.length < 2) return null;
  const context = typeof input["context"] === "string" && input["context"].trim() !== "" ? input["context"].trim() : undefined;
  return { question: input["question"].trim(), context, options, allowOther: input["allowOther"] !== false };
}

/** The option the user picked: the one whose label the next user message repeats. */
export function pickedOption(choice: Choice, nextUserText: string | null): ChoiceOption | undefined {
  if (nextUserText === null) return undefined;
  const sent = nextUserText.trim();
  return choice.options.find((option) => option.label === sent);
}
