import { currentSessionId } from "./sessionId";

export interface HeaderRules {
  token: string | null;
  appId?: string | undefined;
  sessionId: boolean;
  jsonBody: boolean;
}

/** Built fresh per request so a client made before sign-in picks up the token once it exists. */
export function gatewayHeaders(rules: HeaderRules): Record<string, string> {
  const headers: Record<string, string> = {};
  if (rules.jsonBody) headers["Content-Type"] = "application/json";
  if (rules.sessionId) headers["X-Orvia-Session-Id"] = currentSessionId();
  if (rules.token) headers["Authorization"] = "Bearer " + rules.token;
  if (rules.appId) headers["X-Orvia-App"] = rules.appId;
  return headers;
}
