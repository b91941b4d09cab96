import type { ChatClient, ThreadDetail } from "@orvia-studio/chat-embed";

export interface EarlyThreadRead {
  /** The client the page uses: its first read of the started thread answers with that read. */
  client: ChatClient;
  /** Starts reading the thread the address names (null: none), replacing a read not yet taken. */
  start(threadId: string | null): void;
}

/**
 * Lets the module ask for the thread the address names as it mounts: the page itself asks only once
 * its first render has committed, a frame later, and every move between sections is a page load. The
 * started read is handed over once; any later read of a thread asks the gateway again.
 */
export function withEarlyThreadRead(chat: ChatClient): EarlyThreadRead {
  let early: { threadId: string; read: Promise<ThreadDetail> } | null = null;
  return {
    client: {
      ...chat,
      getThread(threadId) {
        const started = early;
        early = null;
        return started?.threadId === threadId ? started.read : chat.getThread(threadId);
      },
    },
    start(threadId) {
      early = null;
      if (threadId === null) return;
      const read = chat.getThread(threadId);
      // Its failure is the page's to handle when it takes the read; until then it is not unhandled.
      read.catch(() => undefined);
      early = { threadId, read };
    },
  };
}
