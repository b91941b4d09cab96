import type { FetchLike } from "./fetchLike";
import { isDesktopRuntime } from "./runtimeConfig";

/** Resolves `fetch` at call time, so a page that replaces it later is still honoured. */
export const pageFetch: FetchLike = (input, init) => globalThis.fetch(input, init);

async function loadBridgeFetch(): Promise<FetchLike> {
  const { desktopFetch } = await import("./desktopServices");
  return desktopFetch;
}

/**
 * Picks the HTTP client for gateway requests: the page's fetch in a browser; on the desktop, the
 * shell's HTTP client, loaded on first use. Concurrent first calls share one load, and a failed
 * load is forgotten so the next call tries again.
 */
export function selectGatewayFetch(
  isDesktop: () => boolean = isDesktopRuntime,
  loadDesktopFetch: () => Promise<FetchLike> = loadBridgeFetch,
): FetchLike {
  if (!isDesktop()) return pageFetch;
  let pending: Promise<FetchLike> | null = null;
  return (input, init) => {
    let load = pending;
    if (load === null) {
      const started = Promise.resolve().then(loadDesktopFetch);
      started.catch(() => {
        if (pending === started) pending = null;
      });
      pending = load = started;
    }
    return load.then((desktopFetch) => desktopFetch(input, init));
  };
}

let sharedDefault: FetchLike | null = null;

/** The fetch every client uses when none is injected; one per page so the bridge loads once. */
export function defaultGatewayFetch(): FetchLike {
  sharedDefault ??= selectGatewayFetch();
  return sharedDefault;
}
