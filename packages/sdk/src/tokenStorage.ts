import { isDesktopRuntime } from "./runtimeConfig";

export const TOKEN_KEY = "orvia_studio_token";

export interface TokenStorage {
  get(): string | null;
  set(token: string): void;
  clear(): void;
}

const COOKIE_ATTRIBUTES = "; Secure; SameSite=Strict; Path=/";

/** Browser build: the token rides in a first-party cookie. */
export const cookieTokenStorage: TokenStorage = {
  get() {
    const prefix = TOKEN_KEY + "=";
    const entry = document.cookie.split("; ").find((part) => part.startsWith(prefix));
    if (entry === undefined) return null;
    // A value that is not valid percent-encoding was not written by us: it reads as no token.
    try {
      return decodeURIComponent(entry.slice(prefix.length));
    } catch {
      return null;
    }
  },
  set(token) {
    document.cookie = TOKEN_KEY + "=" + encodeURIComponent(token) + COOKIE_ATTRIBUTES;
  },
  clear() {
    document.cookie = TOKEN_KEY + "=; Max-Age=0" + COOKIE_ATTRIBUTES;
  },
};

/** Desktop build: cookies do not work on the app's private scheme, so the token lives in localStorage. */
export const localStorageTokenStorage: TokenStorage = {
  get() {
    return localStorage.getItem(TOKEN_KEY);
  },
  set(token) {
    localStorage.setItem(TOKEN_KEY, token);
  },
  clear() {
    localStorage.removeItem(TOKEN_KEY);
  },
};

export function selectTokenStorage(isDesktop: () => boolean = isDesktopRuntime): TokenStorage {
  return isDesktop() ? localStorageTokenStorage : cookieTokenStorage;
}
