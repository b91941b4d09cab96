export const SIGN_IN_LABEL = "Continue with Microsoft";
export const SIGN_IN_STARTING_LABEL = "Opening sign-in…";
export const SESSION_EXPIRED_NOTICE = "Your session expired. Sign in again to pick up where you left off.";
export const SIGN_IN_FAILED = "Sign-in failed. Check your Brinwell VPN connection and try again.";
export const HELP_OPEN_FAILED = "Couldn't open the help page: ";
