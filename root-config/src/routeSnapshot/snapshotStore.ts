import { isTokenExpired, readTokenClaims } from "@orvia-studio/sdk/token";

/**
 * The last rendered screen of a chat thread, kept for the next full-page load of the same address.
 * It lives in sessionStorage only: WebKitGTK keeps that storage in memory for the window's life and
 * never writes it to disk (Chromium does, which is why the browser build carries none of this).
 */
export interface RouteSnapshot {
  /** The signed-in user it was taken for (the token's subject). */
  user: string;
  html: string;
  /** The module styles the page had injected, in document order. */
  css: string;
}

export const SNAPSHOT_KEY_PREFIX = "orvia.route-snapshot:";
/** Stored characters per snapshot: the last screenful of a thread with its styles fits well below it. */
export const MAX_SNAPSHOT_CHARS = 200_000;

const THREAD_PATH = /^\/c\/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The address a snapshot is kept under: a chat thread's path with its query; null elsewhere. */
export function snapshotAddress(location: Pick<Location, "pathname" | "search">): string | null {
  return THREAD_PATH.test(location.pathname) ? location.pathname + location.search : null;
}

/** Whom a snapshot may be shown to: the subject of a token that is present, readable and live. */
export function sessionUser(token: string | null, nowMs: number = Date.now()): string | null {
  if (token === null) return null;
  const claims = readTokenClaims(token);
  const { sub, exp } = claims ?? {};
  if (typeof sub !== "string" || sub === "" || typeof exp !== "number") return null;
  return isTokenExpired(token, nowMs) ? null : sub;
}

function snapshotKeys(storage: Storage): string[] {
  const keys: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key?.startsWith(SNAPSHOT_KEY_PREFIX)) keys.push(key);
  }
  return keys;
}

function parseSnapshot(value: string | null): RouteSnapshot | null {
  if (value === null) return null;
  try {
    const record: unknown = JSON.parse(value);
    const { user, html, css } = (record ?? {}) as Partial<Record<keyof RouteSnapshot, unknown>>;
    return typeof user === "string" && typeof html === "string" && typeof css === "string" ? { user, html, css } : null;
  } catch {
    return null;
  }
}

// Storage that cannot be read or written (blocked, full) only means no snapshot.
export function clearSnapshots(storage: Storage): void {
  try {
    for (const key of snapshotKeys(storage)) storage.removeItem(key);
  } catch {
    // Nothing more can be done with storage that refuses.
  }
}

/** The snapshot kept for `address`, if it was taken for `user`; any kept for someone else is dropped. */
export function readSnapshot(storage: Storage, address: string, user: string): RouteSnapshot | null {
  try {
    let found: RouteSnapshot | null = null;
    for (const key of snapshotKeys(storage)) {
      const snapshot = parseSnapshot(storage.getItem(key));
      if (snapshot?.user !== user) storage.removeItem(key);
      else if (key === SNAPSHOT_KEY_PREFIX + address) found = snapshot;
    }
    return found;
  } catch {
    return null;
  }
}

/**
 * Keeps `snapshot` as the only one: one thread's screen at a time, never more than the bound, and
 * nothing for a screen that showed nothing.
 */
export function writeSnapshot(storage: Storage, address: string, snapshot: RouteSnapshot): void {
  clearSnapshots(storage);
  const value = JSON.stringify(snapshot);
  if (snapshot.html === "" || value.length > MAX_SNAPSHOT_CHARS) return;
  try {
    storage.setItem(SNAPSHOT_KEY_PREFIX + address, value);
  } catch {
    // Over the storage quota: the next load simply starts without a snapshot.
  }
}
