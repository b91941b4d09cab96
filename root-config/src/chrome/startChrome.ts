import { pageStorage } from "./safeStorage";
import { setupShellChrome, type ChromeOptions } from "./setupChrome";
import { runSplash } from "./splash";

export interface PageStorage {
  local: Storage | undefined;
  session: Storage | undefined;
}

// The splash and the chrome come up whatever the page's storage does: storage that cannot be reached
// only means that nothing is remembered.
export function startChrome(view: Window, options: Pick<ChromeOptions, "onThemeChange"> = {}): PageStorage {
  const storage = { local: pageStorage(view, "localStorage"), session: pageStorage(view, "sessionStorage") };
  runSplash(view.document, storage.session, view);
  setupShellChrome(view.document, { ...options, storage: storage.local });
  return storage;
}
