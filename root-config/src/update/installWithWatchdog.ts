import type { AvailableUpdate, UpdateProgress } from "./desktopUpdater";

export const STALL_TIMEOUT_MS = 60000;

// The updater's own timeout bounds the whole download; this catches a download that stops moving long before.
export function installWithWatchdog(
  update: AvailableUpdate,
  onProgress: (progress: UpdateProgress) => void,
  stallMs: number = STALL_TIMEOUT_MS,
): Promise<void> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const settle = (finish: () => void) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      finish();
    };
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(
        () => settle(() => reject(new Error(`Update download stalled (no progress for ${stallMs}ms)`))),
        stallMs,
      );
    };
    arm();
    update
      .downloadAndInstall((progress) => {
        if (settled) return;
        arm();
        onProgress(progress);
      })
      .then(
        () => settle(resolve),
        (error: unknown) => settle(() => reject(error)),
      );
  });
}
