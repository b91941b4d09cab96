/** Deeper than this is refused: the gateway hashes the same value and must be able to as well. */
export const MAX_CANONICAL_DEPTH = 256;

export class CanonicalDepthError extends Error {
  constructor() {
    super("This saved draft is too deeply nested to test. Ask Kestrune to simplify it.");
    this.name = "CanonicalDepthError";
  }
}

const compareCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

/** `depth` counts the arrays and objects around `value`; a container at level 256 is refused. */
function write(value: unknown, depth: number): string {
  const container = typeof value === "object" && value !== null;
  if (container && depth + 1 >= MAX_CANONICAL_DEPTH) throw new CanonicalDepthError();
  if (Array.isArray(value)) return "[" + value.map((item) => write(item, depth + 1)).join(",") + "]";
  if (container) {
    const entries = Object.entries(value as object)
      .filter(([, item]) => item !== undefined)
      .sort(([a], [b]) => compareCodeUnits(a, b));
    return "{" + entries.map(([key, item]) => JSON.stringify(key) + ":" + write(item, depth + 1)).join(",") + "}";
  }
  return value === undefined ? "null" : JSON.stringify(value);
}

/**
 * The one text of a JSON value that browser and gateway both produce: keys in UTF-16 code-unit order,
 * numbers as JavaScript writes them, undefined members left out.
 */
export function canonicalJson(value: unknown): string {
  return write(value, 0);
}

export async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Pins a draft test to the saved draft it was started from. */
export function canonicalDraftHash(agent: { version: number; draft: unknown }): Promise<string> {
  return sha256Hex(canonicalJson({ version: agent.version, draft: agent.draft }));
}
