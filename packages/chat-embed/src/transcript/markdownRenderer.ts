import type { ComponentType } from "react";
import type { ChatMarkdownProps } from "./ChatMarkdown";

export type MarkdownRenderer = ComponentType<ChatMarkdownProps>;

let renderer: MarkdownRenderer | null = null;
let loading: Promise<MarkdownRenderer> | null = null;

/**
 * Loads the Markdown renderer, which is its own chunk: a chat opens with no answer to show, so its
 * start does not wait for it. Loaded once; a failed load is tried again on the next call.
 */
export function loadMarkdownRenderer(): Promise<MarkdownRenderer> {
  loading ??= import("./MarkdownBody").then(
    (module) => (renderer = module.MarkdownBody),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** The renderer if it has loaded, so that later messages render at once. */
export function loadedMarkdownRenderer(): MarkdownRenderer | null {
  return renderer;
}
