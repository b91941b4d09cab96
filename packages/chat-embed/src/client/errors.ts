/** A refused chat request without a displayable `error` text reads "chat error: <status>". */
export const chatErrorText = (status: number): string => "chat error: " + status;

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
