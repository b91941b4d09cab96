import type { FetchLike } from "@orvia-studio/sdk";

/** As long as the gateway's own reachability probe: a slow VPN answers within it. */
const PROBE_TIMEOUT_MS = 4000;

/**
 * Any answer counts as reachable (the reply is opaque in no-cors mode); only a failed or timed-out
 * request counts as unreachable. A check that cannot even be made says nothing, so it counts as reachable.
 */
export async function probeOrigin(origin: string, fetchImpl: FetchLike = (input, init) => fetch(input, init)): Promise<boolean> {
  let request: Promise<unknown>;
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const controller = new AbortController();
    timer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
    request = fetchImpl(new URL("/", origin).href, { method: "GET", mode: "no-cors", cache: "no-store", signal: controller.signal });
  } catch {
    clearTimeout(timer);
    return true;
  }
  try {
    await request;
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}
