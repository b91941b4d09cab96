import { Chat } from "@ai-sdk/react";
import type { ChatInit, ChatState, ChatStatus, UIMessage } from "ai";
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
}
