import { Chat } from "@ai-sdk/react";
import type { ChatInit, ChatRequestOptions, ChatState, ChatStatus, UIMessage } from "ai";
import { applyMessageOps } from "./messageOps";

/** Delegates to the SDK's state, applying op parts to the message being assembled before it is stored. */
class MessageOpState implements ChatState<UIMessage> {
  constructor(private readonly inner: ChatState<UIMessage>) {}

  get status(): ChatStatus {
    return this.inner.status;
  }
  set status(status: ChatStatus) {
    this.inner.status = status;
  }
  get error(): Error | undefined {
    return this.inner.error;
  }
  set error(error: Error | undefined) {
    this.inner.error = error;
  }
  get messages(): UIMessage[] {
    return this.inner.messages;
  }
  set messages(messages: UIMessage[]) {
    this.inner.messages = messages;
  }

  pushMessage = (message: UIMessage) => {
    applyMessageOps(message);
    // A copy: the live message keeps changing while the stream runs.
    this.inner.pushMessage(this.inner.snapshot(message));
  };
  replaceMessage = (index: number, message: UIMessage) => {
    applyMessageOps(message);
    this.inner.replaceMessage(index, message);
  };
  popMessage = () => this.inner.popMessage();
  snapshot = <T>(value: T): T => this.inner.snapshot(value);
}

/**
 * The AI SDK's React chat with our stream kinds applied during assembly; usable with `useChat({ chat })`.
 */
export class TurnChat extends Chat<UIMessage> {
  constructor(init: ChatInit<UIMessage>) {
    super(init);
    this.state = new MessageOpState(this.state);
  }

  /**
   * Sends without a new message (a continuation or a follow), writing into the last message: the
   * assistant message it extends, or a new answer after a user message. Left to itself, the SDK would
   * write into the latest assistant message holding a decided call, which may be an older one; it
   * spreads the request options over the target it picked, so the target named here stands.
   */
  sendToLast(): Promise<void> {
    const options: ChatRequestOptions & { messageId?: string } = { messageId: this.lastMessage?.id };
    return this.sendMessage(undefined, options);
  }
}
