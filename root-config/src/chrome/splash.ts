/** sessionStorage: set once the splash has run in this session storage. */
export const SPLASH_FLAG = "orvia.splashShown";
const VISIBLE_MS = 900;
const LEAVE_FALLBACK_MS = 600;

function alreadyShown(storage: Storage | undefined): boolean {
  try {
    if (storage?.getItem(SPLASH_FLAG) != null) return true;
    storage?.setItem(SPLASH_FLAG, "1");
  } catch {
    // Without session storage the splash simply shows on this load.
  }
  return false;
}

// Shows the splash on the first load of a session only; later full-page navigations drop it at once.
export function runSplash(doc: Document, storage: Storage | undefined, timers: Pick<Window, "setTimeout"> = window): void {
  const splash = doc.querySelector<HTMLElement>("[data-shell-splash]");
  if (!splash) return;
  if (alreadyShown(storage)) {
    splash.remove();
    return;
  }
  timers.setTimeout(() => {
    let removed = false;
    const remove = () => {
      if (removed) return;
      removed = true;
      splash.remove();
    };
    splash.classList.add("is-leaving");
    splash.addEventListener("transitionend", remove, { once: true });
    timers.setTimeout(remove, LEAVE_FALLBACK_MS);
  }, VISIBLE_MS);
}
