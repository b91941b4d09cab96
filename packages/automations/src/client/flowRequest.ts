import { sendGatewayRequest, type GatewayConnection, type GatewayRequest } from "@orvia-studio/sdk";
import { AutomationsError, AutomationsUnauthorizedError } from "./errors";

/**
 * One flows request: bearer only (these routes take no session id), a 401 as the unauthorized
 * error, and a network failure as the call's own failure text. An abort stays an abort.
 */
export async function sendFlowRequest(connection: GatewayConnection, request: GatewayRequest, failure: string): Promise<Response> {
  let response: Response;
  try {
    response = await sendGatewayRequest(connection, { ...request, sessionId: false });
  } catch (error) {
    if (error instanceof DOMException && error.name === "AbortError") throw error;
    throw new AutomationsError(failure);
  }
  if (response.status === 401) throw new AutomationsUnauthorizedError();
  return response;
}
