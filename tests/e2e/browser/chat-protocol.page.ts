// The bare page the chat-protocol browser test drives: the chat client and turn session, no UI.
import type { UIMessage } from "ai";
import { createChatClient } from "../../../packages/chat-embed/src/client";
import { TurnSession } from "../../../packages/chat-embed/src/protocol";

interface PageState {
  status: string;
  error: string | null;
  threadId: string | null;
  messages: UIMessage[];
  statuses: string[];
  requests: string[];
}

type Outcome = { ok: true } | { ok: false; error: string };

let session: TurnSession | null = null;
const statuses: string[] = [];
const requests: string[] = [];

const loggedFetch = (url: string, init?: RequestInit) => {
  requests.push(`${init?.method ?? "GET"} ${new URL(url).pathname}${new URL(url).search}`);
  return fetch(url, init);
};

const page = {
  /** Opens a chat view: a new chat, or a stored thread (following its live turn, if any). */
  async open(gatewayBaseUrl: string, token: string, threadId: string | null): Promise<{ liveTurnId: string | null }> {
    const connection = { gatewayBaseUrl, getToken: () => token, fetchImpl: loggedFetch };
    const client = createChatClient(connection);
    const detail = threadId === null ? null : await client.getThread(threadId);
    const liveTurnId = detail?.liveTurn?.turnId ?? null;
    session = new TurnSession({
      ...connection,
      client,
      threadId,
      messages: detail?.messages ?? [],
      liveTurnId,
      createThread: () => client.createThread(),
    });
    session.chat["~registerStatusCallback"](() => statuses.push(session!.chat.status));
    session.mount();
    return { liveTurnId };
  },
  send(text: string): void {
    void session!.chat.sendMessage({ text });
  },
  async approve(approvalId: string): Promise<void> {
    await session!.resolveApproval(approvalId, true);
    await session!.chat.addToolApprovalResponse({ id: approvalId, approved: true });
  },
  /**
   * A decision as a card makes it: posted first, recorded locally once the gateway took it. Without
   * `record` the page goes no further than the post, as when it closes right after it.
   */
  async decide(approvalId: string, approved: boolean, acknowledgedReason?: string, record = true): Promise<Outcome> {
    try {
      await session!.resolveApproval(approvalId, approved, undefined, acknowledgedReason);
    } catch (error) {
      return { ok: false, error: String(error) };
    }
    if (record) await session!.chat.addToolApprovalResponse({ id: approvalId, approved });
    return { ok: true };
  },
  /** Answers a question with its first option, as the question card would. */
  async answer(messageId: string, toolCallId: string, input: { options?: Array<{ value: unknown }> }): Promise<Outcome> {
    try {
      const binding = await session!.loadQuestionBinding(messageId, toolCallId, input);
      if (binding === null) return { ok: false, error: "not the waiting question" };
      const answer = input.options?.[0]?.value ?? "yes";
      const result = await session!.answerQuestion(toolCallId, answer, binding);
      if (!result.ok) return { ok: false, error: result.error };
      await session!.chat.addToolOutput({ tool: "ask_human", toolCallId, output: { status: "answered", answer } });
      return { ok: true };
    } catch (error) {
      return { ok: false, error: String(error) };
    }
  },
  stop(): Promise<void> {
    return session!.stop();
  },
  retry(): Promise<void> {
    return session!.retryContinuation();
  },
  close(): void {
    session?.unmount();
    session = null;
  },
  state(): PageState {
    const chat = session!.chat;
    return {
      status: chat.status,
      error: chat.error?.message ?? null,
      threadId: session!.threadId,
      messages: JSON.parse(JSON.stringify(chat.messages)) as UIMessage[],
      statuses: [...statuses],
      requests: [...requests],
    };
  },
};

(window as unknown as { chatProtocol: typeof page }).chatProtocol = page;
