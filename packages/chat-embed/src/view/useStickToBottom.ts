import type { ChatStatus, UIMessage } from "ai";
import { useCallback, useLayoutEffect, useRef } from "react";

/** How close to the bottom still counts as "at the bottom" (px). */
const PINNED_SLACK = 48;

/**
 * Keeps the transcript scrolled to the bottom while new content arrives, unless the user scrolled up.
 * Returns the callback ref for the scrolling element.
 */
export function useStickToBottom(messages: UIMessage[], status: ChatStatus) {
  const element = useRef<HTMLElement | null>(null);
  const pinned = useRef(true);
  const onScroll = useCallback(() => {
    const node = element.current;
    if (node) pinned.current = node.scrollHeight - node.scrollTop - node.clientHeight <= PINNED_SLACK;
  }, []);
  const ref = useCallback(
    (node: HTMLElement | null) => {
      element.current?.removeEventListener("scroll", onScroll);
      element.current = node;
      if (!node) return;
      node.addEventListener("scroll", onScroll, { passive: true });
      node.scrollTop = node.scrollHeight;
    },
    [onScroll],
  );
  useLayoutEffect(() => {
    const node = element.current;
    if (node && pinned.current) node.scrollTop = node.scrollHeight;
  }, [messages, status]);
  return ref;
}
