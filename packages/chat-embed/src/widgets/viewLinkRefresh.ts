import { useEffect, useRef } from "react";

export const REFRESH_CHECK_MS = 60_000;
export const REFRESH_BEFORE_EXPIRY_MS = 300_000;

/** A link is minted again once it is within five minutes of its expiry. */
export const refreshDue = (now: number, expiresAt: number): boolean => now >= expiresAt - REFRESH_BEFORE_EXPIRY_MS;

export type RefreshResult = "done" | "retry";

/**
 * Keeps a view link fresh: checks every minute, when the window regains focus or becomes visible (at
 * most once a minute) and when the browser comes back online. `refresh` runs at most once at a time;
 * "done" ends the refreshing of this link (a new link brings its own), "retry" tries at the next check.
 */
export function useViewLinkRefresh(
  expiresAt: number | null,
  refresh: () => Promise<RefreshResult>,
  now: () => number = Date.now,
) {
  const refreshRef = useRef(refresh);
  refreshRef.current = refresh;
  useEffect(() => {
    if (expiresAt === null) return;
    let finished = false;
    let running = false;
    let lastEventCheck = Number.NEGATIVE_INFINITY;
    const check = () => {
      if (finished || running || !refreshDue(now(), expiresAt)) return;
      running = true;
      void refreshRef.current().then((result) => {
        running = false;
        if (result === "done") finished = true;
      });
    };
    const checkOnEvent = () => {
      if (now() - lastEventCheck < REFRESH_CHECK_MS) return;
      lastEventCheck = now();
      check();
    };
    const onVisibility = () => {
      if (document.visibilityState === "visible") checkOnEvent();
    };
    const timer = setInterval(check, REFRESH_CHECK_MS);
    window.addEventListener("focus", checkOnEvent);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("online", check);
    return () => {
      finished = true;
      clearInterval(timer);
      window.removeEventListener("focus", checkOnEvent);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("online", check);
    };
  }, [expiresAt, now]);
}
