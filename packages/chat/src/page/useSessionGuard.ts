import { isSignedOutError } from "@orvia-studio/chat-embed";
import { useCallback, useEffect, useState } from "react";

/**
 * Whether the page may run: signed in when it mounted, and no gateway answer since said otherwise.
 * A failed session sends the user to the sign-in surface once.
 */
export function useSessionGuard(auth: { isAuthenticated(): boolean }, bounce: () => void) {
  const [signedIn] = useState(() => auth.isAuthenticated());
  const [sessionFailed, setSessionFailed] = useState(!signedIn);
  const failSession = useCallback(() => setSessionFailed(true), []);
  const reportError = useCallback(
    (error: unknown) => {
      if (isSignedOutError(error)) failSession();
    },
    [failSession],
  );

  useEffect(() => {
    if (sessionFailed) bounce();
  }, [sessionFailed, bounce]);

  return { signedIn, sessionFailed, failSession, reportError };
}
