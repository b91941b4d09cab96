import {
  GatewayAuthError,
  GatewayRequestError,
  gatewayRefusal,
  readJsonOrNull,
  sendGatewayRequest,
  type GatewayConnection,
  type GatewayRequest,
} from "@orvia-studio/sdk";

export const TRANSPORT_FAILURE_TEXT =
  "That did not reach Orvia. Reload the page and try again — this is usually a session that has gone stale. If it keeps happening, Orvia is not reachable from this network.";

/** The request never got an answer (not an abort). */
export class AgentsTransportError extends Error {
  constructor() {
    super(TRANSPORT_FAILURE_TEXT);
    this.name = "AgentsTransportError";
  }
}

export const isAbortError = (error: unknown): boolean => error instanceof DOMException && error.name === "AbortError";

export const isUnauthorized = (error: unknown): error is GatewayAuthError => error instanceof GatewayAuthError;

/** Statuses that mean "this gateway does not offer it", which optional clients read as not available. */
export const NOT_AVAILABLE_STATUSES: ReadonlySet<number> = new Set([404, 405, 501, 503]);

export type Send = (request: GatewayRequest) => Promise<Response>;

/** One gateway connection's sender: a fetch that throws (other than an abort) is a transport failure. */
export function transportSender(connection: GatewayConnection): Send {
  return async (request) => {
    try {
      return await sendGatewayRequest(connection, request);
    } catch (error) {
      if (isAbortError(error) || request.signal?.aborted) throw error;
      throw new AgentsTransportError();
    }
  };
}

/** A refusal named the way this feature names them when the gateway sends no text. */
export const refusalFor = (prefix: string) => (response: Response) =>
  gatewayRefusal(response, (status) => `${prefix} error: ${status}`);

/** The body of a 2xx answer, else the refusal thrown. */
export async function readOk(response: Response, prefix = "agents"): Promise<unknown> {
  if (!response.ok) throw await refusalFor(prefix)(response);
  return readJsonOrNull(response);
}

/** The body's non-empty `error` text, or the fallback. */
export async function refusalText(response: Response, fallback: string): Promise<{ text: string; body: unknown }> {
  const body = await readJsonOrNull(response);
  const error = typeof body === "object" && body !== null ? (body as Record<string, unknown>)["error"] : undefined;
  return { text: typeof error === "string" && error !== "" ? error : fallback, body };
}

export { GatewayAuthError, GatewayRequestError };
