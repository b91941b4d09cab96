import { memo, useMemo } from "react";
import Markdown, { type Components, type UrlTransform } from "react-markdown";
import remarkGfm from "remark-gfm";
import { MarkdownLink } from "./MarkdownLink";
import type { ChatMarkdownProps } from "./ChatMarkdown";
import { markdownBlocks, plainParagraph } from "./markdownBlocks";
import { mediaUrlTransform } from "./markdownUrlTransform";

const REMARK_PLUGINS = [remarkGfm];

interface MarkdownBlockProps {
  text: string;
  urlTransform: UrlTransform;
  components: Components;
}

// A block renders again only when its own text does: a streamed answer's earlier blocks are parsed once.
const MarkdownBlock = memo(function MarkdownBlock({ text, urlTransform, components }: MarkdownBlockProps) {
  const plain = plainParagraph(text);
  if (plain !== null) return <p>{plain}</p>;
  return (
    <Markdown remarkPlugins={REMARK_PLUGINS} urlTransform={urlTransform} components={components}>
      {text}
    </Markdown>
  );
});

/** GitHub-flavoured Markdown; raw HTML stays text and media load only from our own origins. */
export const MarkdownBody = memo(function MarkdownBody({ text, mediaOrigins, openExternal, className }: ChatMarkdownProps) {
  const originsKey = mediaOrigins.join(" ");
  // Keyed by the origins' text so a new array with the same origins keeps the same transform.
  const urlTransform = useMemo(() => mediaUrlTransform(originsKey === "" ? [] : originsKey.split(" ")), [originsKey]);
  const components = useMemo<Components>(
    () => ({
      a: ({ node: _node, ...props }) => <MarkdownLink openExternal={openExternal} {...props} />,
      img: ({ node: _node, src, alt, ...props }) =>
        src ? <img src={src} alt={alt ?? ""} {...props} /> : <span className="ochat-md-blocked-image">{alt}</span>,
    }),
    [openExternal],
  );
  const blocks = useMemo(() => markdownBlocks(text), [text]);
  return (
    <div className={["ochat-markdown", className].filter(Boolean).join(" ")}>
      {blocks.map((block, index) => (
        // Blocks only ever grow at the end, so a block keeps its place.
        <MarkdownBlock key={index} text={block} urlTransform={urlTransform} components={components} />
      ))}
    </div>
  );
});
