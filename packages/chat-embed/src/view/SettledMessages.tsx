import type { UIMessage } from "ai";
import { memo, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Messages rendered when a thread opens, and added each time the reader nears the top. */
export const RENDER_STEP = 40;
/** How far above the visible area the earlier messages start rendering (px). */
const EARLIER_MARGIN = "800px";

interface SettledMessagesProps {
  messages: UIMessage[];
  /** The scrolling transcript; earlier messages render as it nears the top. */
  viewport: HTMLElement | null;
  renderMessage(message: UIMessage): ReactNode;
}

/**
 * Everything before the last message. Rendered once and skipped while the last message streams; a
 * long thread renders only its latest messages at first and the earlier ones as the reader scrolls
 * up, so opening it and streaming into it cost what a short thread does.
 */
export const SettledMessages = memo(function SettledMessages({ messages, viewport, renderMessage }: SettledMessagesProps) {
  const [start, setStart] = useState(() => Math.max(0, messages.length - RENDER_STEP));
  const first = Math.min(start, messages.length);
  const sentinel = useRef<HTMLDivElement | null>(null);
  const fromBottom = useRef<number | null>(null);

  useEffect(() => {
    const marker = sentinel.current;
    if (!marker || !viewport || first === 0) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting)) return;
        fromBottom.current = viewport.scrollHeight - viewport.scrollTop;
        setStart(Math.max(0, first - RENDER_STEP));
      },
      { root: viewport, rootMargin: `${EARLIER_MARGIN} 0px 0px 0px` },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [viewport, first]);

  // Keeps what the reader looks at in place while messages are added above it.
  useLayoutEffect(() => {
    if (fromBottom.current === null || !viewport) return;
    viewport.scrollTop = viewport.scrollHeight - fromBottom.current;
    fromBottom.current = null;
  }, [first, viewport]);

  return (
    <>
      {first > 0 ? <div ref={sentinel} className="ochat-earlier" aria-hidden="true" /> : null}
      {messages.slice(first).map(renderMessage)}
    </>
  );
});
