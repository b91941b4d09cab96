import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { describe, expect, it } from "vitest";
import { markdownBlocks, plainParagraph } from "./markdownBlocks";

const html = (text: string) => renderToStaticMarkup(<Markdown remarkPlugins={[remarkGfm]}>{text}</Markdown>);
const htmlOfBlocks = (text: string) => markdownBlocks(text).map(html).join("\n");

const ANSWER = [
  "# Plan",
  "",
  "First a paragraph with **bold** and a [link](https://example.test).",
  "",
  "- one",
  "- two",
  "",
  "- three, loose",
  "",
  "1. step",
  "",
  "   ```bash",
  "   make",
  "",
  "   make test",
  "   ```",
  "",
  "2. next step",
  "",
  "```ts",
  "const a = 1;",
  "",
  "const b = 2;",
  "```",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
  "> quoted",
  "",
  "    indented code",
  "",
  "    more of it",
  "",
  "Done.",
].join("\n");

describe("markdownBlocks", () => {
  // Each text renders the same cut into blocks as whole; the count shows where it was cut.
  it.each([
    ["a typical answer", ANSWER, 7],
    ["an open fence swallows later blank lines", "Intro\n\n```\ncode\n\nstill code", 2],
    ["a longer fence is closed only by one as long", "````\na\n```\n\nb\n````\n\nafter", 2],
    ["a tilde fence is not closed by backticks", "~~~\na\n\n```\n\nb\n~~~\n\nafter", 2],
    ["inline code that looks like a fence", "```x``` inline\n\nnext", 2],
    ["a lazy line inside a list item keeps the list whole", "- a\nlazy\n\n- b\n\nend", 2],
    ["ordered items separated by blank lines", "1. a\n\n2. b\n\n3. c", 1],
    ["a paragraph then a list", "text\n\n- item", 2],
    ["reference definitions reach across blocks", "See [x].\n\nMore.\n\n[x]: https://example.test", 1],
    ["footnotes reach across blocks", "Claim[^1].\n\nMore.\n\n[^1]: Source.", 1],
    ["an HTML block may span blank lines", "<pre>\na\n\nb\n</pre>\n\nafter", 1],
    ["leading and trailing blank lines", "\n\nfirst\n\n\n\nsecond\n\n  \n", 2],
  ])("%s", (_name, text, count) => {
    expect(markdownBlocks(text)).toHaveLength(count);
    expect(htmlOfBlocks(text)).toBe(html(text));
  });

  // Where a block ends can depend on how the line after it begins, so the last two blocks may still change.
  it("renders every stage of a streamed answer as whole and settles all but its last two blocks", () => {
    const final = markdownBlocks(ANSWER);
    for (let length = 1; length <= ANSWER.length; length += 1) {
      const text = ANSWER.slice(0, length);
      const blocks = markdownBlocks(text);
      expect(htmlOfBlocks(text)).toBe(html(text));
      expect(blocks.slice(0, -2)).toEqual(final.slice(0, Math.max(0, blocks.length - 2)));
    }
  });
});

describe("plainParagraph", () => {
  const paragraph = (text: string) => renderToStaticMarkup(<p>{text}</p>);

  it.each([
    ["prose with plain punctuation", "It works (mostly): yes! 'Quoted' and \"quoted\", a-b + c = d, 50%/day; 3.14 s1798988845123 "],
    ["letters of any script", "Ünïcode wörter, ελληνικά και русский"],
  ])("renders %s as the parser does", (_name, text) => {
    const plain = plainParagraph(text);
    expect(plain).not.toBeNull();
    expect(paragraph(plain!)).toBe(html(text));
  });

  it.each([
    ["emphasis", "some **bold** text"],
    ["an underscore", "call snake_case here"],
    ["a web address", "see www.example.test now"],
    ["a URL", "see http://example.test now"],
    ["an email address", "write to a@example.test"],
    ["an ordered list", "1. first"],
    ["a bullet list", "- item"],
    ["a heading", "# Title"],
    ["indented code", "    code"],
    ["a second line", "first\nsecond"],
    ["a tab", "tab\there"],
    ["an entity", "fish &amp; chips"],
    ["nothing", ""],
  ])("leaves %s to the parser", (_name, text) => {
    expect(plainParagraph(text)).toBeNull();
  });

  it("renders every stage of a streamed paragraph that it takes as the parser does", () => {
    const text = "Plain words first, then a www.example.test address, **bold** and 1. more words to end";
    let taken = 0;
    for (let length = 1; length <= text.length; length += 1) {
      const prefix = text.slice(0, length);
      const plain = plainParagraph(prefix);
      if (plain === null) continue;
      taken += 1;
      expect(paragraph(plain)).toBe(html(prefix));
    }
    expect(taken).toBeGreaterThan(20);
  });
});
