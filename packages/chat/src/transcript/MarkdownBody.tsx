import { memo, useMemo } from "react";
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { MarkdownLink } from "./MarkdownLink";
import type { ChatMarkdownProps } from "./ChatMarkdown";
import { mediaUrlTransform } from "./markdownUrlTransform";

const REMARK_PLUGINS = [remarkGfm];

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
  return (
    <div className={["ochat-markdown", className].filter(Boolean).join(" ")}>
      <Markdown remarkPlugins={REMARK_PLUGINS} urlTransform={urlTransform} components={components}>
        {text}
      </Markdown>
    </div>
  );
});
