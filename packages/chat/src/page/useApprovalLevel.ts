import type { ApprovalMode, ChatClient, ChatThread } from "@orvia-studio/chat-embed";
import { useCallback, useRef, useState } from "react";
import { readApprovalLevel, storeApprovalLevel } from "../history";

/**
 * The approval level of the conversation on screen. A new chat starts at the stored level, an opened
 * thread at its own; a choice is stored and saved on the thread, and taken back when the gateway
 * refuses it, unless a newer choice or another thread came since.
 */
export function useApprovalLevel(
  chat: Pick<ChatClient, "setThreadApprovalMode">,
  reportError: (error: unknown) => void,
) {
  const [level, setLevel] = useState<ApprovalMode>(() => readApprovalLevel());
  const [fullAccessAcknowledged, setFullAccessAcknowledged] = useState(false);
  const levelRef = useRef(level);
  levelRef.current = level;
  /** The thread the level belongs to; null for a new chat. */
  const threadRef = useRef<string | null>(null);
  const choiceCount = useRef(0);
  /** The level the thread being created was asked for. */
  const createdWith = useRef<ApprovalMode | null>(null);

  const save = useCallback(
    (threadId: string, next: ApprovalMode, previous: ApprovalMode) => {
      const choice = choiceCount.current;
      chat.setThreadApprovalMode(threadId, next).catch((error: unknown) => {
        reportError(error);
        if (choice !== choiceCount.current || threadRef.current !== threadId) {
          console.warn("setThreadApprovalMode failed (stale request; keeping newer state)");
          return;
        }
        console.warn("setThreadApprovalMode failed; reverting picker");
        setLevel(previous);
        storeApprovalLevel(previous);
      });
    },
    [chat, reportError],
  );

  const choose = useCallback(
    (next: ApprovalMode) => {
      const previous = levelRef.current;
      setLevel(next);
      setFullAccessAcknowledged(false);
      storeApprovalLevel(next);
      choiceCount.current += 1;
      if (threadRef.current !== null) save(threadRef.current, next, previous);
    },
    [save],
  );

  const newChatStarted = useCallback(() => {
    threadRef.current = null;
    setLevel(readApprovalLevel());
    setFullAccessAcknowledged(false);
  }, []);

  /** An opened thread shows its own level; one read without its record, the default. */
  const threadOpened = useCallback((threadId: string, record: Partial<ChatThread>) => {
    threadRef.current = threadId;
    setLevel(record.approvalMode ?? "ask");
    setFullAccessAcknowledged(false);
  }, []);

  /** The level a thread is created with: the one asked for, else the one shown. */
  const levelForNewThread = useCallback((requested: ApprovalMode | undefined) => {
    const created = requested ?? levelRef.current;
    createdWith.current = created;
    return created;
  }, []);

  /** A level chosen while the thread was being created had no thread to be saved on: save it now. */
  const threadCreated = useCallback(
    (thread: ChatThread) => {
      threadRef.current = thread.id;
      const created = thread.approvalMode ?? createdWith.current;
      if (created !== null && levelRef.current !== created) save(thread.id, levelRef.current, created);
    },
    [save],
  );

  const acknowledgeFullAccess = useCallback(() => setFullAccessAcknowledged(true), []);

  return {
    level,
    fullAccessAcknowledged,
    acknowledgeFullAccess,
    choose,
    newChatStarted,
    threadOpened,
    levelForNewThread,
    threadCreated,
  };
}
