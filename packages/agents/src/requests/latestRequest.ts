/**
 * The staleness guard every agents screen uses: each `begin` starts a new operation and aborts the
 * one before, and an answer is applied only while its operation is still the newest and the owner
 * is still mounted. Request counters, operation numbers and live flags are all this one object.
 */
export interface LatestRequest {
  /** A new operation: the previous one's signal aborts and its `isCurrent` turns false. */
  begin(): Operation;
  /** Aborts whatever is in flight and refuses every later answer (unmount, panel closed). */
  close(): void;
}

export interface Operation {
  readonly signal: AbortSignal;
  /** True while no newer operation began and the owner is not closed. */
  isCurrent(): boolean;
  /** Runs `apply` with the answer only while current; returns whether it ran. */
  settle<T>(answer: T, apply: (answer: T) => void): boolean;
}

export function createLatestRequest(): LatestRequest {
  let generation = 0;
  let closed = false;
  let controller: AbortController | null = null;
  return {
    begin() {
      controller?.abort();
      const own = new AbortController();
      controller = own;
      const mine = ++generation;
      const isCurrent = () => !closed && mine === generation;
      return {
        signal: own.signal,
        isCurrent,
        settle(answer, apply) {
          if (!isCurrent()) return false;
          apply(answer);
          return true;
        },
      };
    },
    close() {
      closed = true;
      controller?.abort();
      controller = null;
    },
  };
}

/** Waits `ms`, or rejects with an AbortError as soon as `signal` aborts. */
export function abortableSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal.aborted) {
      reject(new DOMException("aborted", "AbortError"));
      return;
    }
    const timer = setTimeout(() => {
      signal.removeEventListener("abort", onAbort);
      resolve();
    }, ms);
    const onAbort = () => {
      clearTimeout(timer);
      reject(new DOMException("aborted", "AbortError"));
    };
    signal.addEventListener("abort", onAbort, { once: true });
  });
}
