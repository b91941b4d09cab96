import { GatewayAuthError, GatewayRequestError, LlmUnavailableError } from "@orvia-studio/sdk";
import { useCallback, useState } from "react";

export type FeatureState = "ready" | "busy" | "unavailable";

export interface GatewayFeature {
  state: FeatureState;
  error: string | null;
  signedOut: boolean;
  /** Runs the call; resolves with its value, or null when it failed (the failure is in the state). */
  run<T>(call: () => Promise<T>): Promise<T | null>;
}

/** The gateway has no model backend: the model-powered part is turned off, the rest keeps working. */
export const modelUnavailable = (reason: unknown) => reason instanceof LlmUnavailableError;

/** A tool the gateway cannot call for this user answers 404: the app falls back to manual input. */
export const toolUnavailable = (reason: unknown) => reason instanceof GatewayRequestError && reason.status === 404;

// One optional piece of an app that calls a tool or the model. Unavailable stays so for the page's life,
// since the gateway will not grow a backend mid-session; a 401 makes the whole app signed out; any other
// failure is shown and the feature can be tried again.
export function useGatewayFeature(isUnavailable: (reason: unknown) => boolean): GatewayFeature {
  const [state, setState] = useState<FeatureState>("ready");
  const [error, setError] = useState<string | null>(null);
  const [signedOut, setSignedOut] = useState(false);

  const run = useCallback(
    async <T>(call: () => Promise<T>): Promise<T | null> => {
      setState("busy");
      setError(null);
      try {
        const value = await call();
        setState("ready");
        return value;
      } catch (reason) {
        if (isUnavailable(reason)) {
          setState("unavailable");
          return null;
        }
        if (reason instanceof GatewayAuthError) setSignedOut(true);
        else setError(reason instanceof Error ? reason.message : String(reason));
        setState("ready");
        return null;
      }
    },
    [isUnavailable],
  );

  return { state, error, signedOut, run };
}
