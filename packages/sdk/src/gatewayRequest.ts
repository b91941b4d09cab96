import type { FetchLike } from "./fetchLike";
import { defaultGatewayFetch } from "./gatewayFetch";
import { currentSessionId } from "./sessionId";

/** Where and as whom a module talks to the gateway. */
export interface GatewayConnection {
  /** With or without trailing slashes: they are dropped before the path is appended. */
  gatewayBaseUrl: string;
  /** Read on every request, so a connection made before sign-in sends the token once it exists. */
  getToken: () => string | null;
  /** Sent as "X-Orvia-App" when non-empty. */
  appId?: string | undefined;
  /** Defaults to the page's shared gateway fetch (the shell's HTTP client on the desktop). */
  fetchImpl?: FetchLike | undefined;
  /** The tab's session id; defaults to the one kept in sessionStorage. */
  sessionId?: (() => string) | undefined;
}

export interface GatewayRequest {
  method: string;
  /** Must start with "/". */
  path: string;
  /** JSON-encoded into the body; implies "Content-Type: application/json". */
  json?: unknown;
  /** A body sent as is (an upload); its type belongs in `headers`. */
  body?: BodyInit;
  /** "Content-Type: application/json" even without a JSON body, as the gateway client's typed calls send it. */
  jsonContentType?: boolean;
  /** False for endpoints that take the bearer alone (uploads, model calls, capability probes). */
  sessionId?: boolean;
  /** Extra headers, applied last. */
  headers?: Record<string, string>;
  signal?: AbortSignal | undefined;
  redirect?: RequestRedirect;
}

/**
 * The gateway address of `path`. Caller-built paths must stay on the gateway's host: "x.evil.com/…"
 * appended to the base would not, so a path that does not start with "/" is refused.
 */
export function gatewayUrl(gatewayBaseUrl: string, path: string): string {
  if (!path.startsWith("/")) throw new Error('gateway path must start with "/": ' + JSON.stringify(path));
  return gatewayBaseUrl.replace(/\/+$/, "") + path;
}

/** Built fresh per request: the token and session id are read at send time. */
export function gatewayHeaders(connection: GatewayConnection, request: GatewayRequest): Record<string, string> {
  const headers: Record<string, string> = {};
  if (request.json !== undefined || request.jsonContentType) headers["Content-Type"] = "application/json";
  if (request.sessionId !== false) headers["X-Orvia-Session-Id"] = (connection.sessionId ?? currentSessionId)();
  const token = connection.getToken();
  if (token) headers["Authorization"] = "Bearer " + token;
  if (connection.appId) headers["X-Orvia-App"] = connection.appId;
  return { ...headers, ...request.headers };
}

/** Sends one request and hands back the raw response: callers that stream read its body themselves. */
export function sendGatewayRequest(connection: GatewayConnection, request: GatewayRequest): Promise<Response> {
  const url = gatewayUrl(connection.gatewayBaseUrl, request.path);
  const init: RequestInit = { method: request.method, headers: gatewayHeaders(connection, request) };
  if (request.json !== undefined) init.body = JSON.stringify(request.json);
  else if (request.body !== undefined) init.body = request.body;
  if (request.signal) init.signal = request.signal;
  if (request.redirect) init.redirect = request.redirect;
  return (connection.fetchImpl ?? defaultGatewayFetch())(url, init);
}
