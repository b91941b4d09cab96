const PREVIEW_KEYS = ["text", "message", "body", "content", "description", "comment"] as const;
const PREVIEW_LIMIT = 600;
const LONG_STRING = 48;

export interface ArgumentPreview {
  key: string;
  /** At most 600 characters, "…" appended when cut. */
  text: string;
  /** The full length, when the text was cut. */
  cutFrom: number | null;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

function previewField(args: Record<string, unknown>): [string, string] | null {
  for (const key of PREVIEW_KEYS) {
    const value = args[key];
    if (nonBlank(value)) return [key, value];
  }
  return null;
}

function findPreview(args: Record<string, unknown>): [string, string] | null {
  const direct = previewField(args);
  if (direct) return direct;
  for (const [name, value] of Object.entries(args)) {
    if (!Array.isArray(value)) continue;
    for (const [index, element] of value.entries()) {
      const field = isObject(element) ? previewField(element) : null;
      if (field) return [`${name}[${index}].${field[0]}`, field[1]];
    }
  }
  for (const [name, value] of Object.entries(args)) {
    if (typeof value === "string" && value.length >= LONG_STRING) return [name, value];
  }
  return null;
}

/** The call's main text, shown in the approval card so the user sees what will be sent. */
export function argumentPreview(args: Record<string, unknown>): ArgumentPreview | null {
  const found = findPreview(args);
  if (!found) return null;
  const [key, value] = found;
  if (value.length <= PREVIEW_LIMIT) return { key, text: value, cutFrom: null };
  return { key, text: value.slice(0, PREVIEW_LIMIT) + "…", cutFrom: value.length };
}
