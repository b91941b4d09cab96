import type { AssistantRuntime } from "@assistant-ui/react";
import { useAISDKRuntime } from "@assistant-ui/react-ai-sdk";
import type { UseChatHelpers } from "@ai-sdk/react";
import type { UIMessage } from "ai";
import { useMemo } from "react";
import type { TurnSession } from "../protocol";
import type { ChatSnapshot } from "./useChatSnapshot";

/** The thread from its last user message on: the part a turn can still change. */
export function liveTail(messages: UIMessage[]): UIMessage[] {
  let start = messages.length - 1;
  while (start > 0 && messages[start]!.role !== "user") start -= 1;
  return start <= 0 ? messages : messages.slice(start);
}

/**
 * The assistant-ui runtime over the turn session's AI SDK chat, for the composer, stopping and approval
 * decisions. It reads the per-frame snapshot rather than subscribing to the chat itself, so its state changes
 * at most once per painted frame like the transcript does, and it holds only the live tail of the thread:
 * the runtime rebuilds its message tree on every update, which over a thread of thousands of messages cost
 * about a second per streamed frame. Settled messages are rendered by the view without it. Stopping goes
 * through the session, which also ends a followed turn on the gateway.
 */
export function useTurnRuntime(turns: TurnSession, snapshot: ChatSnapshot): AssistantRuntime {
  const { status, error } = snapshot;
  const messages = useMemo(() => liveTail(snapshot.messages), [snapshot.messages]);
  const helpers = useMemo<UseChatHelpers<UIMessage>>(() => {
    const chat = turns.chat;
    return {
      id: chat.id,
      messages,
      status,
      error,
      // The runtime's writes replace the tail it was given, never the settled messages before it.
      setMessages: (next) => {
        const current = chat.messages;
        const tail = liveTail(current);
        const settled = current.slice(0, current.length - tail.length);
        chat.messages = [...settled, ...(typeof next === "function" ? next(tail) : next)];
      },
      sendMessage: (...args) => chat.sendMessage(...args),
      regenerate: (...args) => chat.regenerate(...args),
      stop: () => turns.stop(),
      resumeStream: (...args) => chat.resumeStream(...args),
      addToolResult: (...args) => chat.addToolResult(...args),
      addToolOutput: (...args) => chat.addToolOutput(...args),
      addToolApprovalResponse: (...args) => chat.addToolApprovalResponse(...args),
      clearError: () => chat.clearError(),
    };
  }, [turns, messages, status, error]);
  // Tool calls the user leaves undecided stay as they are: the gateway settles them when the next turn starts.
  return useAISDKRuntime(helpers, { cancelPendingToolCallsOnSend: false });
}
