import type { UIMessage } from "ai";
import { memo, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Messages rendered once a thread has opened, and added each time the reader nears the top. */
export const RENDER_STEP = 40;
/**
 * Messages the first frame of an opened thread starts from, added to until they fill the view at the
 * bottom, where it opens. The rest of the first step follows right after that frame, out of sight
 * above the reader.
 */
export const FIRST_FRAME_STEP = 4;
/** How far above the visible area the earlier messages start rendering (px). */
const EARLIER_MARGIN = "800px";

interface SettledMessagesProps {
  messages: UIMessage[];
  /** The scrolling transcript; earlier messages render as it nears the top. */
  viewport: HTMLElement | null;
  renderMessage(message: UIMessage): ReactNode;
}

/**
 * Runs `task` once the frame being prepared has been painted: from the frame after it, so the work
 * queued by that frame's own callbacks (its paint among them) goes first.
 */
function afterNextPaint(task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(() => {
      timer = setTimeout(task, 0);
    });
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

/**
 * Everything before the last message. Rendered once and skipped while the last message streams; a
 * long thread renders only its latest messages at first and the earlier ones as the reader scrolls
 * up, so opening it and streaming into it cost what a short thread does. The first frame carries
 * only the newest few, so the view the reader opens on is painted before the rest is rendered.
 */
export const SettledMessages = memo(function SettledMessages({ messages, viewport, renderMessage }: SettledMessagesProps) {
  const [start, setStart] = useState(() => Math.max(0, messages.length - FIRST_FRAME_STEP));
  const [opened, setOpened] = useState(false);
  const first = Math.min(start, messages.length);
  const sentinel = useRef<HTMLDivElement | null>(null);
  const fromBottom = useRef<number | null>(null);
  const count = useRef(messages.length);
  count.current = messages.length;

  /** Moves the first rendered message to `next(first)`, the reader's view kept where it is. */
  const showEarlier = (next: (first: number) => number) => {
    if (viewport) fromBottom.current = viewport.scrollHeight - viewport.scrollTop;
    setStart((current) => Math.max(0, next(Math.min(current, count.current))));
  };
  const firstOfStep = () => count.current - RENDER_STEP;

  // Keeps what the reader looks at in place while messages are added above it.
  useLayoutEffect(() => {
    if (fromBottom.current === null || !viewport) return;
    viewport.scrollTop = viewport.scrollHeight - fromBottom.current;
    fromBottom.current = null;
  }, [first, viewport]);

  // A first frame that does not fill the view would grow above the reader once it is painted.
  useLayoutEffect(() => {
    if (opened || !viewport || first <= firstOfStep() || viewport.scrollHeight > viewport.clientHeight) return;
    showEarlier((current) => Math.max(current - FIRST_FRAME_STEP, firstOfStep()));
  }, [opened, viewport, first]);

  useEffect(() => {
    if (opened || !viewport) return;
    return afterNextPaint(() => {
      showEarlier((current) => Math.min(current, firstOfStep()));
      setOpened(true);
    });
  }, [opened, viewport]);

  useEffect(() => {
    const marker = sentinel.current;
    if (!opened || !marker || !viewport || first === 0) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) showEarlier((current) => current - RENDER_STEP);
      },
      { root: viewport, rootMargin: `${EARLIER_MARGIN} 0px 0px 0px` },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [opened, viewport, first]);

  return (
    <>
      {first > 0 ? <div ref={sentinel} className="ochat-earlier" aria-hidden="true" /> : null}
      {messages.slice(first).map(renderMessage)}
    </>
  );
});
