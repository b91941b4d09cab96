import { isSignedOutError, type ChatClient, type ChatThread } from "@orvia-studio/chat-embed";
import { NEW_CHAT_EVENT } from "@orvia-studio/page-contract";
import type { UIMessage } from "ai";
import { useCallback, useEffect, useRef, useState } from "react";
import { parseThreadPath, takeFirstMessage, threadPath } from "../history";

/** The conversation on screen; a new `embedKey` mounts a fresh view. */
export interface OpenThread {
  id: string | null;
  messages: UIMessage[];
  liveTurnId: string | null;
  embedKey: string;
  firstMessage: string | undefined;
  /** The stored record read with the thread; null for a new chat or one this view created. */
  record: Partial<ChatThread> | null;
}

function currentPath(): string {
  return window.location.pathname;
}

function writeAddress(method: "push" | "replace", path: string): void {
  if (method === "push") window.history.pushState(null, "", path);
  else window.history.replaceState(null, "", path);
}

export interface ThreadAddressEvents {
  /** The page left any thread for a new chat. */
  onNewChat(): void;
  /** A thread was read and is now on screen. */
  onThreadOpened(threadId: string, record: Partial<ChatThread>): void;
  onUnauthorized(): void;
}

/**
 * Keeps the address and the conversation on screen in step: `/` is a new chat, `/c/<id>` a thread.
 * The thread the address names at mount, back and forward, New Chat and the history's links all land
 * here; a read that a newer one overtook changes nothing, and a thread that cannot be read becomes a
 * new chat with the unavailable notice.
 */
export function useThreadAddress(
  chat: Pick<ChatClient, "getThread">,
  enabled: boolean,
  { onNewChat, onThreadOpened, onUnauthorized }: ThreadAddressEvents,
) {
  const [open, setOpen] = useState<OpenThread>({
    id: null,
    messages: [],
    liveTurnId: null,
    embedKey: "new",
    firstMessage: undefined,
    record: null,
  });
  // Until the thread the address names at mount is read, there is no conversation to show: a new
  // chat's view in its place would be built only to be replaced, and be seen for a moment.
  const [opening, setOpening] = useState(() => parseThreadPath(currentPath()) !== null);
  const [unavailableNotice, setUnavailableNotice] = useState(false);
  const loadCounter = useRef(0);
  const requestedThread = useRef<string | null>(null);
  const newChatCount = useRef(0);
  /** The open thread, updated with every change of it (router events may arrive before a render). */
  const activeThread = useRef<string | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const startNewChat = useCallback(
    (address: "push" | "replace" | "none") => {
      setUnavailableNotice(false);
      setOpening(false);
      loadCounter.current += 1;
      requestedThread.current = null;
      newChatCount.current += 1;
      activeThread.current = null;
      setOpen({
        id: null,
        messages: [],
        liveTurnId: null,
        embedKey: `new-${newChatCount.current}`,
        firstMessage: undefined,
        record: null,
      });
      onNewChat();
      if (address === "push" && currentPath() !== "/") writeAddress("push", "/");
      if (address === "replace") writeAddress("replace", "/");
    },
    [onNewChat],
  );

  const readThread = useCallback(
    (threadId: string) => {
      if (requestedThread.current === threadId) return;
      loadCounter.current += 1;
      const load = loadCounter.current;
      requestedThread.current = threadId;
      chat.getThread(threadId).then(
        (detail) => {
          if (!mounted.current || load !== loadCounter.current) return;
          const handoff = takeFirstMessage(threadId);
          setUnavailableNotice(false);
          setOpening(false);
          activeThread.current = threadId;
          // An answer without its thread record still opens the messages, with the defaults.
          const record: Partial<ChatThread> = detail.thread ?? {};
          setOpen({
            id: threadId,
            messages: detail.messages,
            liveTurnId: detail.liveTurn?.turnId ?? null,
            embedKey: threadId,
            firstMessage: detail.messages.length === 0 ? (handoff ?? undefined) : undefined,
            record,
          });
          onThreadOpened(threadId, record);
        },
        (error: unknown) => {
          if (!mounted.current || load !== loadCounter.current) return;
          if (isSignedOutError(error)) {
            setOpening(false);
            onUnauthorized();
            return;
          }
          console.error("could not open the thread named in the URL", error);
          startNewChat("replace");
          setUnavailableNotice(true);
        },
      );
    },
    [chat, onThreadOpened, onUnauthorized, startNewChat],
  );

  const openThread = useCallback(
    (threadId: string) => {
      const path = threadPath(threadId);
      if (currentPath() !== path) writeAddress("push", path);
      readThread(threadId);
    },
    [readThread],
  );

  // The thread named in the address at mount, once.
  useEffect(() => {
    if (!enabled) {
      setOpening(false);
      return;
    }
    const threadId = parseThreadPath(currentPath());
    if (threadId !== null) readThread(threadId);
    else if (currentPath() !== "/") writeAddress("replace", "/");
    // Runs once per mount of the page.
  }, []);

  // Back and forward open the thread the address names.
  useEffect(() => {
    // The router also echoes the page's own address writes as popstate events, later; an address
    // that names what is already shown (or being read) changes nothing.
    const onPopState = () => {
      const threadId = parseThreadPath(currentPath());
      if (threadId !== null) readThread(threadId);
      else if (requestedThread.current !== null || activeThread.current !== null) startNewChat("none");
    };
    const onNewChatEvent = () => startNewChat("push");
    window.addEventListener("popstate", onPopState);
    window.addEventListener(NEW_CHAT_EVENT, onNewChatEvent);
    return () => {
      window.removeEventListener("popstate", onPopState);
      window.removeEventListener(NEW_CHAT_EVENT, onNewChatEvent);
    };
  }, [readThread, startNewChat]);

  /**
   * Marks the current open count, at render. A thread the view creates takes over the address only
   * when nothing was opened since that render.
   */
  const currentLoad = () => loadCounter.current;

  /** The view created `threadId`; true when it took over the address (see `currentLoad`). */
  const adoptCreatedThread = useCallback((threadId: string, loadWhenRendered: number): boolean => {
    if (loadWhenRendered !== loadCounter.current) return false;
    writeAddress("replace", threadPath(threadId));
    requestedThread.current = threadId;
    activeThread.current = threadId;
    // The embed keeps its key: the new thread stays in the view that created it.
    setOpen((current) => ({ ...current, id: threadId, record: null }));
    return true;
  }, []);

  return {
    open,
    opening,
    unavailableNotice,
    dismissNotice: () => setUnavailableNotice(false),
    openThread,
    currentLoad,
    adoptCreatedThread,
  };
}
