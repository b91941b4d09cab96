import { beginDesktopLogin } from "./desktopLogin";
import type { FetchLike } from "./fetchLike";
import { defaultGatewayFetch } from "./gatewayFetch";
import { gatewayUrl, sendGatewayRequest } from "./gatewayRequest";
import { isDesktopRuntime } from "./runtimeConfig";
import { isTokenExpired } from "./tokenExpiry";
import type { TokenStorage } from "./tokenStorage";

export interface AuthClientOptions {
  gatewayBaseUrl: string;
  storage: TokenStorage;
  fetchImpl?: FetchLike;
  isDesktop?: () => boolean;
  desktopLoginImpl?: (gatewayBaseUrl: string) => Promise<string>;
  /** Leaves the page for the gateway's sign-in page; injectable because test DOMs cannot navigate. */
  navigate?: (url: string) => void;
}

export interface AuthClient {
  isAuthenticated(): boolean;
  getToken(): string | null;
  beginLogin(returnUrl: string): Promise<void>;
  exchangeCode(code: string): Promise<string>;
  logout(): void;
}

export function loginReturnUrl(location: Pick<Location, "href"> = window.location): string {
  return location.href;
}

function browserLoginUrl(gatewayBaseUrl: string, returnUrl: string): string {
  const base = new URL(gatewayBaseUrl, window.location.origin);
  const url = new URL(gatewayUrl(base.pathname, "/auth/login"), base.origin);
  url.searchParams.set("redirect_uri", returnUrl);
  return url.href;
}

export function createAuthClient(options: AuthClientOptions): AuthClient {
  const { gatewayBaseUrl, storage } = options;
  const fetchImpl = options.fetchImpl ?? defaultGatewayFetch();
  const isDesktop = options.isDesktop ?? isDesktopRuntime;
  const desktopLogin = options.desktopLoginImpl ?? beginDesktopLogin;
  const navigate = options.navigate ?? ((url: string) => window.location.assign(url));
  // A second click while the loopback sign-in runs joins it instead of opening another browser tab.
  let desktopLoginInFlight: Promise<void> | null = null;

  async function exchangeCode(code: string): Promise<string> {
    // Nobody is signed in yet: the code alone authenticates this request.
    const response = await sendGatewayRequest(
      { gatewayBaseUrl, getToken: () => null, fetchImpl },
      { method: "POST", path: "/auth/exchange", json: { code }, sessionId: false },
    );
    if (!response.ok) throw new Error("exchange failed: " + response.status);
    const token: unknown = ((await response.json()) as { token?: unknown } | null)?.token;
    // Storing a missing token would report a sign-in that never happened.
    if (typeof token !== "string" || token === "") throw new Error("exchange failed: " + response.status);
    storage.set(token);
    return token;
  }

  function beginLogin(returnUrl: string): Promise<void> {
    if (!isDesktop()) {
      navigate(browserLoginUrl(gatewayBaseUrl, returnUrl));
      return Promise.resolve();
    }
    if (desktopLoginInFlight !== null) return desktopLoginInFlight;
    const attempt = (async () => {
      const code = await desktopLogin(gatewayBaseUrl);
      await exchangeCode(code);
    })();
    desktopLoginInFlight = attempt;
    const forget = () => {
      if (desktopLoginInFlight === attempt) desktopLoginInFlight = null;
    };
    attempt.then(forget, forget);
    return attempt;
  }

  return {
    isAuthenticated() {
      const token = storage.get();
      return token !== null && !isTokenExpired(token);
    },
    getToken: () => storage.get(),
    beginLogin,
    exchangeCode,
    logout: () => storage.clear(),
  };
}

export interface CompleteLoginReturnOptions {
  exchangeCode: (code: string) => Promise<unknown>;
  url: URL;
  replaceUrl: (url: URL) => void;
  reload: () => void;
}

/**
 * Finishes a browser sign-in whose return put `code` in the page URL. The code is always removed
 * from the address so a reload never replays it; the page reloads only after a good exchange.
 */
export async function completeLoginReturn(options: CompleteLoginReturnOptions): Promise<boolean> {
  const code = options.url.searchParams.get("code");
  if (code === null || code === "") return false;
  let exchanged = false;
  try {
    await options.exchangeCode(code);
    exchanged = true;
  } catch {
    // The gate shows the signed-out surface; there is nothing more to say here.
  }
  const cleaned = new URL(options.url.href);
  cleaned.searchParams.delete("code");
  options.replaceUrl(cleaned);
  if (exchanged) options.reload();
  return exchanged;
}

/** completeLoginReturn for the page's own address, rewritten in place. */
export function completePageLoginReturn(exchangeCode: (code: string) => Promise<unknown>): Promise<boolean> {
  return completeLoginReturn({
    exchangeCode,
    url: new URL(window.location.href),
    replaceUrl: (url) => window.history.replaceState(window.history.state, "", url.pathname + url.search + url.hash),
    reload: () => window.location.reload(),
  });
}
