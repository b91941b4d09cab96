import { memo, useEffect, useState } from "react";
import { loadedMarkdownRenderer, loadMarkdownRenderer } from "./markdownRenderer";

export interface ChatMarkdownProps {
  text: string;
  /** Origins besides the page's own that may serve images and other media (the gateway's). */
  mediaOrigins: readonly string[];
  /** The desktop build's system opener for outside links; null in a browser. */
  openExternal: ((url: string) => Promise<void>) | null;
  className?: string;
}

/**
 * An answer's text as Markdown. Until the renderer has loaded (once, tens of milliseconds) the text
 * is held back rather than shown raw and then reshaped; if the renderer cannot load, it shows as
 * plain text.
 */
export const ChatMarkdown = memo(function ChatMarkdown(props: ChatMarkdownProps) {
  const [Renderer, setRenderer] = useState(loadedMarkdownRenderer);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (Renderer) return;
    let live = true;
    loadMarkdownRenderer().then(
      (loaded) => live && setRenderer(() => loaded),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [Renderer]);

  if (Renderer) return <Renderer {...props} />;
  const className = ["ochat-markdown", failed ? "ochat-markdown-plain" : null, props.className].filter(Boolean).join(" ");
  return (
    <div className={className} aria-busy={!failed}>
      {failed ? props.text : null}
    </div>
  );
});
