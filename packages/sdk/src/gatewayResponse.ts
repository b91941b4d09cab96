import { GatewayAuthError, GatewayRequestError } from "./errors";

/** The body as JSON, or null when it is not JSON. */
export async function readJsonOrNull(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return null;
  }
}

function stringMember(body: unknown, name: string): string | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const value = (body as Record<string, unknown>)[name];
  return typeof value === "string" ? value : undefined;
}

/** Names the failure when the gateway sent no displayable text; by default "gateway error: <status>". */
export type RefusalFallback = (status: number) => string;

const gatewayErrorText: RefusalFallback = (status) => "gateway error: " + status;

/**
 * A refused answer as an error: 401 is a signed-out session, anything else carries the gateway's
 * `error` text (or the fallback) and its `code`.
 */
export async function gatewayRefusal(
  response: Response,
  fallback: RefusalFallback = gatewayErrorText,
): Promise<GatewayAuthError | GatewayRequestError> {
  if (response.status === 401) return new GatewayAuthError();
  const body = await readJsonOrNull(response);
  const error = stringMember(body, "error");
  return new GatewayRequestError(
    error !== undefined && error !== "" ? error : fallback(response.status),
    response.status,
    stringMember(body, "code"),
  );
}

/** The error convention: refusals throw, a 2xx response stands. */
export async function ensureGatewayOk(response: Response, fallback?: RefusalFallback): Promise<Response> {
  if (!response.ok) throw await gatewayRefusal(response, fallback);
  return response;
}

/** The error convention, then the body parsed as JSON (a body that is not JSON fails the call). */
export async function readGatewayJson<T = unknown>(response: Response, fallback?: RefusalFallback): Promise<T> {
  return (await (await ensureGatewayOk(response, fallback)).json()) as T;
}
