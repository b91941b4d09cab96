import type { UIMessage } from "ai";
import { createChatClient } from "../client/chatClient";
import { TurnSession, type TurnSessionOptions } from "../protocol/turnSession";
import { fakeGateway, jsonAnswer, streamAnswer, type ScriptedBody, type SeenRequest } from "./fakeGateway";

export const BASE = "https://gw.example";

export type Answer =
  | Response
  | ScriptedBody
  | Error
  | ((request: SeenRequest) => Response | Promise<Response> | ScriptedBody);

/**
 * A gateway whose routes ("POST /chat/threads/th/messages", "GET /chat/threads/th/turns/t1/events", …)
 * answer from queues in order; a request with no scripted answer fails the test loudly.
 */
export function scriptedGateway(script: Record<string, Answer[]>) {
  const unexpected: string[] = [];
  const gateway = fakeGateway((request) => {
    const url = new URL(request.url);
    const key = `${request.method} ${url.pathname}`;
    const answer = script[key]?.shift();
    if (answer === undefined) {
      unexpected.push(key + url.search);
      return jsonAnswer(599, { error: "unscripted request " + key });
    }
    if (answer instanceof Error) throw answer;
    const resolved = typeof answer === "function" ? answer(request) : answer;
    if (resolved instanceof Promise) return resolved;
    return resolved instanceof Response ? resolved : streamAnswer(resolved, request.signal);
  });
  const routes = () => gateway.requests.map((request) => `${request.method} ${new URL(request.url).pathname}${new URL(request.url).search}`);
  return { ...gateway, unexpected, routes };
}

export function startSession(
  gateway: ReturnType<typeof scriptedGateway>,
  options: Partial<TurnSessionOptions> & { messages?: UIMessage[] } = {},
) {
  const connection = {
    gatewayBaseUrl: BASE,
    getToken: () => "tok",
    fetchImpl: gateway.fetchImpl,
    sessionId: () => "session-1",
  };
  const client = createChatClient(connection);
  const session = new TurnSession({
    ...connection,
    client,
    threadId: "th",
    createThread: () => client.createThread(),
    getTimeZone: () => "Europe/Berlin",
    ...options,
  });
  session.mount();
  return session;
}

/** Parts as the view would serialise them: fields left undefined by the assembler are not there. */
export function plain<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

export const userMessage = (text: string, id = "u1"): UIMessage => ({
  id,
  role: "user",
  parts: [{ type: "text", text }],
});
