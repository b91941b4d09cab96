import { GatewayAuthError } from "@orvia-studio/sdk";

/**
 * Whether an error from this component's client means the session ended. A host asks here instead of
 * testing the class itself: the component is its own build with its own copy of the SDK, so the host's
 * `GatewayAuthError` is a different object from the one the client throws.
 */
export function isSignedOutError(error: unknown): boolean {
  return error instanceof GatewayAuthError;
}
