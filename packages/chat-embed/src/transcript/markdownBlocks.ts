// Where a blank line can end one Markdown document and start another without changing how either
// renders: the next line starts at the margin (so it continues no list item or indented code), no
// code fence is open, and it is not a further item of a list in the block so far. Texts with link or
// footnote definitions (which reach across blocks) or lines that may open an HTML block (some run
// across blank lines) stay whole.
const FENCE = /^( *)(`{3,}|~{3,})(.*)$/;
const LIST_ITEM = /^([-+*]|\d{1,9}[.)])([ \t]|$)/;
const DEFINITION_OR_HTML = /^ {0,3}(\[[^\]\n]+\]:|<)/m;

// One line that starts with a letter and holds only letters, digits, spaces and punctuation that opens
// no Markdown construct (no emphasis, code, link, entity, escape, HTML or table character); a URL
// scheme or "www." would still become a link.
const PLAIN_PARAGRAPH = /^\p{L}[\p{L}\p{N} .,;:?!'"()+=/%-]*$/u;
const AUTOLINK_LITERAL = /www\.|:\/\//i;

const isBlank = (line: string) => line.trim() === "";
const atMargin = (line: string) => !/^\s/.test(line);

interface OpenFence {
  marker: string;
  indent: number;
}

function opensFence(line: string): OpenFence | null {
  const [, indent = "", marker = "", info = ""] = FENCE.exec(line) ?? [];
  // A backtick fence's info string cannot hold a backtick: such a line is inline code.
  if (marker === "" || (marker.startsWith("`") && info.includes("`"))) return null;
  return { marker, indent: indent.length };
}

function closesFence(line: string, fence: OpenFence): boolean {
  const [, indent = "", marker = "", rest = ""] = FENCE.exec(line) ?? [];
  return marker.startsWith(fence.marker) && indent.length <= fence.indent + 3 && rest.trim() === "";
}

/**
 * The text cut into consecutive blocks that render as the whole text does. While an answer streams,
 * only its last block changes, so the blocks before it need not be parsed again.
 */
export function markdownBlocks(text: string): string[] {
  if (DEFINITION_OR_HTML.test(text)) return [text];
  const lines = text.split("\n");
  const blocks: string[] = [];
  let start = 0;
  let fence: OpenFence | null = null;
  let blockHasListItem = false;
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index]!;
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      continue;
    }
    if (!isBlank(line)) {
      fence = opensFence(line);
      if (atMargin(line) && LIST_ITEM.test(line)) blockHasListItem = true;
      continue;
    }
    let next = index + 1;
    while (next < lines.length && isBlank(lines[next]!)) next += 1;
    if (next === lines.length) break;
    const nextLine = lines[next]!;
    if (!atMargin(nextLine) || (blockHasListItem && LIST_ITEM.test(nextLine))) continue;
    blocks.push(lines.slice(start, index).join("\n"));
    start = next;
    index = next - 1;
    blockHasListItem = false;
  }
  blocks.push(lines.slice(start).join("\n"));
  return blocks.filter((block) => !isBlank(block));
}

/**
 * The text of the paragraph a block renders as when it is plain prose, or null when it needs the
 * Markdown renderer. A streamed answer's last paragraph grows with every frame; while it is plain
 * prose it is shown without being parsed again each time.
 */
export function plainParagraph(block: string): string | null {
  return PLAIN_PARAGRAPH.test(block) && !AUTOLINK_LITERAL.test(block) ? block.trimEnd() : null;
}
