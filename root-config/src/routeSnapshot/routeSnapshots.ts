import { TOKEN_KEY } from "@orvia-studio/sdk/token";
import { pageStorage, readItem } from "../chrome/safeStorage";
import { SPLASH_FLAG } from "../chrome/splash";
import { paintSnapshot } from "./paintSnapshot";
import { captureScreen } from "./snapshotMarkup";
import {
  clearSnapshots,
  readSnapshot,
  sessionUser,
  snapshotAddress,
  writeSnapshot,
  type RouteSnapshot,
} from "./snapshotStore";

/** Class of the main area when its first frame is a kept snapshot: it is shown at once, not faded in. */
const RESTORED_MAIN_CLASS = "bw-main--restored";

function paintRestoredScreen(doc: Document, storage: Storage, root: HTMLElement, snapshot: RouteSnapshot): () => boolean {
  // The splash has run in this session (a page of it kept the snapshot), so the root module would drop
  // it at once; it goes now, or the first frame would show the snapshot through its blurred glass.
  if (readItem(storage, SPLASH_FLAG) !== null) doc.querySelector("[data-shell-splash]")?.remove();
  root.closest(".bw-main")?.classList.add(RESTORED_MAIN_CLASS);
  return paintSnapshot(doc, root, snapshot);
}

/**
 * Every move between sections loads the whole page again, and a chat thread's transcript needs about
 * a megabyte of script before it can be drawn. The window therefore keeps, per session, the last
 * screen of the thread it left and paints it, inert, before any module runs; the live render takes its
 * place as soon as it has drawn. Desktop build only: its session storage never reaches the disk.
 * Runs from the end of the document's body, where the module's element already exists.
 */
export function startRouteSnapshots(view: Window): void {
  const storage = pageStorage(view, "sessionStorage");
  const root = view.document.getElementById("studio-root");
  if (!("__DESKTOP_BRIDGE__" in view) || !storage || !root) return;
  const currentUser = () => sessionUser(readItem(pageStorage(view, "localStorage"), TOKEN_KEY));

  const user = currentUser();
  const address = snapshotAddress(view.location);
  const snapshot = user !== null && address !== null ? readSnapshot(storage, address, user) : null;
  if (user === null) clearSnapshots(storage);
  const covering = snapshot ? paintRestoredScreen(view.document, storage, root, snapshot) : () => false;

  view.addEventListener("pagehide", () => {
    const leaving = currentUser();
    // Signed out (the sign-out and the session-expired bounce both reload): nothing stays.
    if (leaving === null) return clearSnapshots(storage);
    const left = snapshotAddress(view.location);
    // Left before the live thread showed: the snapshot already kept is still the better picture.
    if (left === null || covering()) return;
    writeSnapshot(storage, left, { user: leaving, ...captureScreen(view.document, root) });
  });
}
