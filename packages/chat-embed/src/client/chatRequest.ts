import { currentSessionId, type FetchLike } from "@orvia-studio/sdk";
import { ChatRequestError, ChatUnauthorizedError } from "./errors";

export interface ChatConnection {
  gatewayBaseUrl: string;
  getToken: () => string | null;
  fetchImpl: FetchLike;
  /** The tab's session id; defaults to the one the SDK keeps in sessionStorage. */
  sessionId?: () => string;
}

/** Built per request so a token obtained after the client was made is still sent. */
export function chatHeaders(connection: ChatConnection, jsonBody: boolean): Record<string, string> {
  const headers: Record<string, string> = {
    "X-Orvia-Session-Id": (connection.sessionId ?? currentSessionId)(),
  };
  const token = connection.getToken();
  if (token) headers["Authorization"] = "Bearer " + token;
  if (jsonBody) headers["Content-Type"] = "application/json";
  return headers;
}

export function chatUrl(connection: ChatConnection, path: string): string {
  return connection.gatewayBaseUrl.replace(/\/+$/, "") + path;
}

export function sendChatRequest(
  connection: ChatConnection,
  method: string,
  path: string,
  body?: unknown,
  signal?: AbortSignal,
): Promise<Response> {
  const init: RequestInit = { method, headers: chatHeaders(connection, body !== undefined) };
  if (body !== undefined) init.body = JSON.stringify(body);
  if (signal) init.signal = signal;
  return connection.fetchImpl(chatUrl(connection, path), init);
}

export async function readJsonOrNull(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return null;
  }
}

export function stringField(body: unknown, name: string): string | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const value = (body as Record<string, unknown>)[name];
  return typeof value === "string" ? value : undefined;
}

/** The refusal as an error: 401 is a signed-out session, anything else carries the gateway's text. */
export async function refusalError(response: Response): Promise<Error> {
  if (response.status === 401) return new ChatUnauthorizedError();
  const body = await readJsonOrNull(response);
  const error = stringField(body, "error");
  return new ChatRequestError(
    error !== undefined && error !== "" ? error : "chat error: " + response.status,
    response.status,
    stringField(body, "code"),
  );
}

/** The common answer rule: refusals throw, a 2xx answer is read as JSON. */
export async function readChatAnswer(response: Response): Promise<unknown> {
  if (!response.ok) throw await refusalError(response);
  return response.json();
}

/** For calls whose success carries nothing: the body is not read. */
export async function ensureChatOk(response: Response): Promise<void> {
  if (!response.ok) throw await refusalError(response);
}
