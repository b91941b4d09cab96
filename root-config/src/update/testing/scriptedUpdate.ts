import { vi } from "vitest";
import type { AvailableUpdate, UpdateProgress } from "../desktopUpdater";

// An update whose download the test drives: emit progress, then finish or fail it.
export function scriptedUpdate(version: string) {
  let emit: (progress: UpdateProgress) => void = () => {};
  let finish: () => void = () => {};
  let fail: (error: unknown) => void = () => {};
  const update: AvailableUpdate = {
    version,
    downloadAndInstall: vi.fn((onProgress: (progress: UpdateProgress) => void) => {
      emit = onProgress;
      return new Promise<void>((resolve, reject) => {
        finish = resolve;
        fail = reject;
      });
    }),
  };
  return {
    update,
    emit: (progress: UpdateProgress) => emit(progress),
    finish: () => finish(),
    fail: (error: unknown) => fail(error),
  };
}
