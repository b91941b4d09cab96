import { GatewayAuthError } from "./errors";

/** The gateway's error answers carry a displayable `error` text; anything else yields undefined. */
export async function readErrorText(response: Response): Promise<string | undefined> {
  try {
    const error: unknown = ((await response.json()) as { error?: unknown } | null)?.error;
    return typeof error === "string" && error !== "" ? error : undefined;
  } catch {
    return undefined;
  }
}

/** 401 means signed out; any other failure carries the gateway's own message when it sent one. */
export async function ensureGatewayOk(response: Response): Promise<Response> {
  if (response.status === 401) throw new GatewayAuthError();
  if (!response.ok) {
    throw new Error((await readErrorText(response)) ?? "gateway error: " + response.status);
  }
  return response;
}
