import type { ChatStatus, UIMessage } from "ai";
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { TurnChat } from "../protocol";

export interface ChatSnapshot {
  messages: UIMessage[];
  status: ChatStatus;
  error: Error | undefined;
}

const read = (chat: TurnChat): ChatSnapshot => ({ messages: chat.messages, status: chat.status, error: chat.error });

/**
 * The chat's messages, status and error, applied at most once per animation frame: a stream of many
 * small chunks costs one render per painted frame, not one per chunk. Status changes are applied at
 * the next frame too so that a status and the messages it goes with arrive together.
 */
export function useChatSnapshot(chat: TurnChat): ChatSnapshot {
  const [snapshot, setSnapshot] = useState(() => read(chat));
  useEffect(() => {
    let frame: number | null = null;
    const schedule = () => {
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        // Rendered now, inside the frame, so that this frame paints it: left to React's scheduler the
        // render would run after the frame and show a frame later.
        flushSync(() =>
          setSnapshot((previous) => {
            const next = read(chat);
            const same =
              next.messages === previous.messages && next.status === previous.status && next.error === previous.error;
            return same ? previous : next;
          }),
        );
      });
    };
    const unsubscribes = [
      chat["~registerMessagesCallback"](schedule),
      chat["~registerStatusCallback"](schedule),
      chat["~registerErrorCallback"](schedule),
    ];
    schedule();
    return () => {
      for (const unsubscribe of unsubscribes) unsubscribe();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [chat]);
  return snapshot;
}

/**
 * Every message but the last, as the same array object for as long as those messages are the same
 * objects: the settled part of the transcript then skips rendering entirely while the last message streams.
 */
export function useSettledPrefix(messages: UIMessage[]): UIMessage[] {
  const prefix = useRef<UIMessage[]>([]);
  const length = Math.max(0, messages.length - 1);
  let same = prefix.current.length === length;
  for (let index = length - 1; same && index >= 0; index -= 1) same = prefix.current[index] === messages[index];
  // Idempotent for equal inputs, so writing the ref during render is safe here.
  if (!same) prefix.current = messages.slice(0, -1);
  return prefix.current;
}
