/** The gateway answered 401: the session is gone and the caller should bounce to sign-in. */
export class GatewayAuthError extends Error {
  constructor() {
    super("unauthorized");
    this.name = "GatewayAuthError";
  }
}

/** The gateway has no model backend; callers hide the model-powered feature instead of failing. */
export class LlmUnavailableError extends Error {
  constructor() {
    super("llm unavailable");
    this.name = "LlmUnavailableError";
  }
}
