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
 * The messages of a live tail and their parts' kinds and states: what the runtime acts on (stopping,
 * approval decisions). Text streaming into a part leaves it unchanged.
 */
export function tailShape(tail: UIMessage[]): string {
  return tail
    .map((message) => `${message.id}:${message.parts.map((part) => `${part.type}/${"state" in part ? part.state : ""}`).join(",")}`)
    .join(";");
}

/**
 * The thread after the runtime writes `next` over its live tail; the settled messages before the tail
 * stay. A list the runtime hands back is its own copy, which can be a frame behind the chat (it writes
 * it back when a run is stopped): where the chat holds a message under the same id, the chat's stands,
 * so an answer does not lose words it was already showing.
 */
export function replaceLiveTail(
  messages: UIMessage[],
  next: UIMessage[] | ((tail: UIMessage[]) => UIMessage[]),
): UIMessage[] {
  const tail = liveTail(messages);
  const settled = messages.slice(0, messages.length - tail.length);
  if (typeof next === "function") return [...settled, ...next(tail)];
  const held = new Map(tail.map((message) => [message.id, message]));
  return [...settled, ...next.map((message) => held.get(message.id) ?? message)];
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
  const tail = liveTail(snapshot.messages);
  // The runtime rebuilds its state with every change it is handed, and nothing it drives reads the
  // streamed text: it takes the tail again when a message, a part or the status changes, not per token.
  const messages = useMemo(() => tail, [tailShape(tail), status]);
  const helpers = useMemo<UseChatHelpers<UIMessage>>(() => {
    const chat = turns.chat;
    return {
      id: chat.id,
      messages,
      status,
      error,
      setMessages: (next) => {
        chat.messages = replaceLiveTail(chat.messages, next);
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
