import { HELP_OPEN_FAILED, SESSION_EXPIRED_NOTICE, SIGN_IN_FAILED, SIGN_IN_LABEL, SIGN_IN_STARTING_LABEL } from "./messages";

export interface SignInGateOptions {
  isAuthenticated: () => boolean;
  beginLogin: () => Promise<void>;
  // Desktop only: the help page opens in the system browser instead of the web view.
  openExternal?: (url: string) => Promise<void>;
  sessionExpired: boolean;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Shows the sign-in surface unless a valid token is held; reports whether the user is signed in.
export function runSignInGate(doc: Document, options: SignInGateOptions): boolean {
  if (options.isAuthenticated()) return true;

  doc.body.classList.add("is-signed-out");
  const surface = doc.querySelector<HTMLElement>("[data-login-surface]");
  if (surface) surface.hidden = false;
  const errorLine = doc.querySelector<HTMLElement>("[data-login-error]");
  const showError = (text: string) => {
    if (!errorLine) return;
    errorLine.textContent = text;
    errorLine.hidden = false;
  };

  const notice = doc.querySelector<HTMLElement>("[data-login-expired]");
  if (options.sessionExpired && notice) {
    notice.textContent = SESSION_EXPIRED_NOTICE;
    notice.hidden = false;
  }

  const button = doc.querySelector<HTMLButtonElement>("[data-login-sso]");
  const label = doc.querySelector<HTMLElement>("[data-login-sso-label]");
  button?.addEventListener("click", async () => {
    button.disabled = true;
    if (label) label.textContent = SIGN_IN_STARTING_LABEL;
    if (errorLine) errorLine.hidden = true;
    try {
      await options.beginLogin();
    } catch {
      showError(SIGN_IN_FAILED);
      if (label) label.textContent = SIGN_IN_LABEL;
      button.disabled = false;
    }
  });

  const { openExternal } = options;
  const help = doc.querySelector<HTMLAnchorElement>("[data-login-vpn-help]");
  if (openExternal && help) {
    help.addEventListener("click", async (event) => {
      event.preventDefault();
      try {
        await openExternal(help.href);
      } catch (error) {
        console.error("failed to open external url", help.href, error);
        showError(HELP_OPEN_FAILED + errorText(error));
      }
    });
  }
  return false;
}
