// Waits of the benchmark (bounds, not figures).
export const TRANSCRIPT_TIMEOUT_MS = 180_000; // a 4,000-message thread on a loaded 2-core machine
export const SETTLE_MS = 3_000; // idle time before PSS is read
export const STREAM_TIMEOUT_MS = 60_000; // 300 chunks at 200/s take 1.5 s
