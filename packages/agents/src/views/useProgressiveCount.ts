import { useEffect, useState } from "react";

/** Rows drawn in the first frame, then per later frame: 500 rows at once were one 110 ms task. */
export const FIRST_ROWS = 60;
export const ROWS_PER_FRAME = 80;

/**
 * How many of `total` items to render now: a first screenful at once, the rest a batch per frame,
 * so a long list never blocks the page in one long task.
 */
export function useProgressiveCount(total: number): number {
  const [shown, setShown] = useState(() => Math.min(total, FIRST_ROWS));
  useEffect(() => {
    if (shown >= total) return;
    const frame = requestAnimationFrame(() => setShown((count) => Math.min(total, count + ROWS_PER_FRAME)));
    return () => cancelAnimationFrame(frame);
  }, [shown, total]);
  return Math.min(shown, total);
}
