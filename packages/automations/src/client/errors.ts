/** The gateway answered 401: the module shows the signed-out text and bounces to sign-in. */
export class AutomationsUnauthorizedError extends Error {
  constructor() {
    super("unauthorized");
    this.name = "AutomationsUnauthorizedError";
  }
}

/** A failure whose message is the text the screen shows. */
export class AutomationsError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AutomationsError";
  }
}

/** The draft was saved elsewhere since it was loaded (409 "draft_changed"). */
export class DraftConflictError extends AutomationsError {
  constructor() {
    super("The automation draft changed elsewhere");
    this.name = "DraftConflictError";
  }
}

export interface FlowIssue {
  code: string;
  field: string;
  message: string;
  nodeId?: string;
}

/** Publishing was refused with issues to review (422 "invalid_flow"). */
export class FlowValidationError extends AutomationsError {
  constructor(readonly issues: FlowIssue[]) {
    super("Review the automation before publishing");
    this.name = "FlowValidationError";
  }
}
