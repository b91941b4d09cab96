// SKILL.md: a front matter of "key: value" lines between two "---" lines, then Markdown. Only the
// name and description are read. The gateway reads the same files with its own reader and both run
// tests/cases/skill-front-matter.json, so every rule here is plain string work on ASCII white space
// (never \s or trim(), whose Unicode sets the C++ side would have to copy).

export interface SkillFile {
  name: string;
  description: string;
  body: string;
}

const WHITE = " \t\n\r\f\v";
const KEY_LINE = /^([A-Za-z_-]+):(.*)$/;
const BLOCK_INDICATOR = /^[|>](?:[+-]?[1-9]?|[1-9][+-])$/;

function isWhite(ch: string | undefined): boolean {
  return ch !== undefined && WHITE.includes(ch);
}

function trimEnd(text: string): string {
  let end = text.length;
  while (end > 0 && isWhite(text[end - 1])) end--;
  return text.slice(0, end);
}

function trim(text: string): string {
  let start = 0;
  while (start < text.length && isWhite(text[start])) start++;
  return trimEnd(text.slice(start));
}

function isBlank(line: string): boolean {
  return trim(line) === "";
}

function indentOf(line: string): number {
  let n = 0;
  while (n < line.length && (line[n] === " " || line[n] === "\t")) n++;
  return n;
}

// Continuation lines, right-trimmed and de-indented by their smallest indentation, without the
// blank lines at either end.
function blockLines(lines: string[]): string[] {
  const trimmed = lines.map(trimEnd);
  let first = 0;
  let last = trimmed.length;
  while (first < last && trimmed[first] === "") first++;
  while (last > first && trimmed[last - 1] === "") last--;
  const body = trimmed.slice(first, last);
  const indent = Math.min(...body.filter((l) => l !== "").map(indentOf));
  return body.map((l) => (l === "" ? "" : l.slice(indent)));
}

function folded(lines: string[]): string {
  let out = "";
  let blanks = 0;
  for (const line of lines) {
    if (line === "") {
      blanks++;
      continue;
    }
    if (out !== "") out += blanks === 0 ? " " : "\n".repeat(Math.max(1, blanks - 1));
    out += line;
    blanks = 0;
  }
  return out;
}

function unescaped(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "\\" && (text[i + 1] === '"' || text[i + 1] === "\\")) i++;
    out += text[i];
  }
  return out;
}

function plainValue(first: string, continuation: string[]): string {
  const joined = [first, ...continuation]
    .map(trim)
    .filter((part) => part !== "")
    .join(" ");
  const quote = joined[0];
  if (joined.length >= 2 && (quote === '"' || quote === "'") && joined.endsWith(quote)) {
    return unescaped(joined.slice(1, -1));
  }
  return joined;
}

function entryValue(first: string, continuation: string[]): string {
  const indicator = trim(first);
  if (!BLOCK_INDICATOR.test(indicator)) return plainValue(first, continuation);
  const lines = blockLines(continuation);
  return indicator.startsWith("|") ? lines.join("\n") : folded(lines);
}

function readFrontMatter(lines: string[]): Pick<SkillFile, "name" | "description"> {
  const found = { name: "", description: "" };
  let key: string | null = null;
  let first = "";
  let continuation: string[] = [];
  const close = () => {
    if (key === "name" || key === "description") found[key] = entryValue(first, continuation);
    key = null;
  };
  for (const line of lines) {
    if (key !== null && (isBlank(line) || indentOf(line) > 0)) {
      continuation.push(line);
      continue;
    }
    close();
    const entry = KEY_LINE.exec(line);
    if (entry) {
      key = (entry[1] ?? "").toLowerCase();
      first = entry[2] ?? "";
      continuation = [];
    }
  }
  close();
  return found;
}

function splitFile(text: string) {
  const source = text.startsWith("\uFEFF") ? text.slice(1) : text;
  const lines = source.split("\n").map((line) => (line.endsWith("\r") ? line.slice(0, -1) : line));
  const closing = lines[0] === "---" ? lines.indexOf("---", 1) : -1;
  return { source, lines, closing };
}

/** The keys of the front matter's entries other than name and description, in order, each once. */
export function otherFrontMatterKeys(text: string): string[] {
  const { lines, closing } = splitFile(text);
  const keys = lines.slice(1, Math.max(closing, 1)).flatMap((line) => KEY_LINE.exec(line)?.[1] ?? []);
  return [...new Set(keys.filter((key) => !["name", "description"].includes(key.toLowerCase())))];
}

export function readSkillFile(text: string): SkillFile {
  const { source, lines, closing } = splitFile(text);
  if (closing < 0) return { name: "", description: "", body: trim(source) };
  return {
    ...readFrontMatter(lines.slice(1, closing)),
    body: trim(source.split("\n").slice(closing + 1).join("\n")),
  };
}

export function writeSkillFile({ name, description, body }: SkillFile): string {
  const oneLine = trim(description.replace(/[ \t\n\r\f\v]+/g, " "));
  const quoted = oneLine.replace(/[\\"]/g, (ch) => `\\${ch}`);
  return `---\nname: ${trim(name)}\ndescription: "${quoted}"\n---\n\n${trim(body)}\n`;
}
