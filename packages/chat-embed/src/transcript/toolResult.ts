const SUMMARY_LIMIT = 80;

export function indentedJson(value: unknown): string {
  try {
    return JSON.stringify(value, null, 2) ?? String(value);
  } catch {
    return String(value);
  }
}

/** One line for the collapsed row: the result's first line, whitespace collapsed, at most 80 characters. */
export function resultSummary(result: unknown): string {
  const text = typeof result === "string" ? result : indentedJsonOneLine(result);
  const firstLine = (text.split(/\r\n|\r|\n/, 1)[0] ?? "").replace(/\s+/g, " ").trim();
  return firstLine.length > SUMMARY_LIMIT ? firstLine.slice(0, SUMMARY_LIMIT - 1) + "…" : firstLine;
}

function indentedJsonOneLine(value: unknown): string {
  try {
    return JSON.stringify(value) ?? "";
  } catch {
    return String(value);
  }
}

/** The argument text re-indented when it parses, else the argument object, else the raw text. */
export function argumentsJson(text: string, input: unknown): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return input === undefined ? text : indentedJson(input);
  }
}

/** What a failed call shows: the result's `error` when it is text, else the result as indented JSON. */
export function failureText(result: unknown): string | null {
  if (result === undefined) return null;
  if (typeof result === "string") return result;
  if (typeof result === "object" && result !== null && typeof (result as { error?: unknown }).error === "string") {
    return (result as { error: string }).error;
  }
  return indentedJson(result);
}
