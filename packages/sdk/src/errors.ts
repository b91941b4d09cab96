/** The gateway answered 401: the session is gone and the caller should bounce to sign-in. */
export class GatewayAuthError extends Error {
  constructor() {
    super("unauthorized");
    this.name = "GatewayAuthError";
  }
}

/**
 * Any other refused gateway request. The message is the gateway's displayable `error` text or the
 * caller's fallback; `code` is the machine-readable reason when the gateway sent one.
 */
export class GatewayRequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly code: string | undefined,
  ) {
    super(message);
    this.name = "GatewayRequestError";
  }
}

/** The gateway has no model backend; callers hide the model-powered feature instead of failing. */
export class LlmUnavailableError extends Error {
  constructor() {
    super("llm unavailable");
    this.name = "LlmUnavailableError";
  }
}
