export const SESSION_EXPIRED_KEY = "orvia.session-expired";

export interface BounceOptions {
  tokenStorage: { clear(): void };
  sessionStorage: Pick<Storage, "setItem">;
  reload: () => void;
}

// A dead session sends the user back to the sign-in gate, which explains why once.
export function bounceToSignIn({ tokenStorage, sessionStorage, reload }: BounceOptions): void {
  tokenStorage.clear();
  try {
    sessionStorage.setItem(SESSION_EXPIRED_KEY, "1");
  } catch {
    // The reload still lands on the sign-in surface, only without the notice.
  }
  reload();
}

// Read once: the flag is removed so a further reload shows the surface without the notice.
export function takeSessionExpiredFlag(sessionStorage: Pick<Storage, "getItem" | "removeItem">): boolean {
  try {
    if (sessionStorage.getItem(SESSION_EXPIRED_KEY) === null) return false;
    sessionStorage.removeItem(SESSION_EXPIRED_KEY);
    return true;
  } catch {
    return false;
  }
}
