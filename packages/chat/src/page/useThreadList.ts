import type { ChatClient, ChatThread } from "@orvia-studio/chat-embed";
import { useCallback, useEffect, useState } from "react";
import { createRenameTracker } from "../history";

type ThreadListState = { status: "loading" | "ready" | "error"; threads: ChatThread[] };

/** The history's threads: read once per mount, then kept current by creations and renames. */
export function useThreadList(
  chat: Pick<ChatClient, "listThreads" | "renameThread">,
  enabled: boolean,
  reportError: (error: unknown) => void,
) {
  const [list, setList] = useState<ThreadListState>({ status: "loading", threads: [] });
  const [renames] = useState(() => createRenameTracker());

  useEffect(() => {
    if (!enabled) return;
    let live = true;
    chat.listThreads().then(
      (threads) => live && setList({ status: "ready", threads }),
      (error: unknown) => {
        if (!live) return;
        reportError(error);
        setList({ status: "error", threads: [] });
      },
    );
    return () => {
      live = false;
    };
    // Read once per mount of the page.
  }, []);

  /** A thread just created goes first, holding only what the history shows. */
  const addCreated = useCallback((thread: ChatThread) => {
    const entry: ChatThread = { id: thread.id, ...(thread.title ? { title: thread.title } : {}) };
    setList((current) => ({ ...current, threads: [entry, ...current.threads.filter((item) => item.id !== thread.id)] }));
  }, []);

  const rename = useCallback(
    (threadId: string, requested: string) => {
      const setTitle = (value: string | undefined) =>
        setList((current) => ({
          ...current,
          threads: current.threads.map((thread) => {
            if (thread.id !== threadId) return thread;
            const { title: _previous, ...rest } = thread;
            return value === undefined ? rest : { ...rest, title: value };
          }),
        }));
      renames
        .rename({
          threadId,
          title: requested,
          currentTitle: list.threads.find((thread) => thread.id === threadId)?.title,
          send: (title) => chat.renameThread(threadId, title),
          apply: setTitle,
        })
        .catch(reportError);
    },
    [chat, renames, reportError, list.threads],
  );

  return { status: list.status, threads: list.threads, addCreated, rename };
}
