/**
 * A tool result as the widgets read it: an object as it is, JSON text parsed, or an object whose
 * `content` lists items with `text`, the texts joined holding the JSON. Anything else is undefined.
 */
export function readToolResult(output: unknown): unknown {
  if (typeof output === "string") return parseJson(output);
  if (typeof output !== "object" || output === null) return undefined;
  const content = (output as { content?: unknown }).content;
  if (Array.isArray(content)) {
    const texts = content.map((item: unknown) => (item as { text?: unknown } | null)?.text);
    if (texts.length > 0 && texts.every((text) => typeof text === "string")) return parseJson(texts.join(""));
  }
  return output;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
