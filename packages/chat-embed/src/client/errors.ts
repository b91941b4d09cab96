import { GatewayAuthError } from "@orvia-studio/sdk";

/** A 401 from a chat endpoint; a GatewayAuthError so every caller's session-expired handling catches it. */
export class ChatUnauthorizedError extends GatewayAuthError {
  constructor() {
    super();
    this.name = "ChatUnauthorizedError";
  }
}

/** Any other refused chat request; the message is the gateway's `error` text or "chat error: <status>". */
export class ChatRequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly code: string | undefined,
  ) {
    super(message);
    this.name = "ChatRequestError";
  }
}

/** The caller's continue test said stop (the view went away) between approval attempts. */
export class ApprovalRetryStoppedError extends Error {
  constructor() {
    super("approval retry stopped");
    this.name = "ApprovalRetryStoppedError";
  }
}

/** The gateway was still saving the step that asked for approval after every retry. */
export class ApprovalNotReadyError extends Error {
  constructor() {
    super("approval not ready");
    this.name = "ApprovalNotReadyError";
  }
}

/** The document behind a link request no longer exists. */
export class DocumentGoneError extends Error {
  constructor() {
    super("document not found");
    this.name = "DocumentGoneError";
  }
}
