import { FROM_BOTTOM_ATTRIBUTE, inertMarkup } from "./snapshotMarkup";
import type { RouteSnapshot } from "./snapshotStore";

/** Marks the snapshot's cover and its styles, and keeps live content out of captures. */
export const SNAPSHOT_ATTRIBUTE = "data-route-snapshot";
/** User Timing mark set when a snapshot has been put in place (the section-switch benchmark reads it). */
export const SNAPSHOT_MARK = "orvia:route-snapshot";
/**
 * A live render that never settles (its module failed to load) must not stay hidden under a stale
 * screen: the snapshot goes after this long whatever happens. Live chats settle in ~0.1 s here.
 */
export const RELEASE_BACKSTOP_MS = 3000;

/**
 * The live content has shown itself: something is rendered in the module's element and nothing in
 * it is marked as still loading (`aria-busy`: a thread being opened, an answer whose renderer is on
 * its way).
 */
function liveSettled(root: HTMLElement, cover: Element): boolean {
  const live = [...root.children].filter((child) => child !== cover);
  return live.some((child) => child.firstElementChild !== null) && !live.some((child) => child.querySelector('[aria-busy="true"]'));
}

function restoreScroll(cover: Element): void {
  for (const element of cover.querySelectorAll(`[${FROM_BOTTOM_ATTRIBUTE}]`)) {
    const fromBottom = Number(element.getAttribute(FROM_BOTTOM_ATTRIBUTE));
    if (Number.isFinite(fromBottom)) element.scrollTop = element.scrollHeight - fromBottom;
  }
}

/**
 * Paints `snapshot` into `root` as an inert cover over the live content, which lays out beneath it
 * unseen, and takes it away in the same task as the live content settles (so no frame shows both or
 * neither). Answers a function telling whether the cover is still there.
 */
export function paintSnapshot(
  doc: Document,
  root: HTMLElement,
  snapshot: RouteSnapshot,
  backstopMs: number = RELEASE_BACKSTOP_MS,
): () => boolean {
  const cover = doc.createElement("div");
  cover.setAttribute(SNAPSHOT_ATTRIBUTE, "");
  cover.setAttribute("inert", "");
  cover.setAttribute("aria-hidden", "true");
  const styles = doc.createElement("style");
  styles.setAttribute(SNAPSHOT_ATTRIBUTE, "");
  // Hidden rather than removed from layout, so the live view scrolls and measures as it will be seen.
  styles.textContent = `${snapshot.css}\n#${root.id} > :not([${SNAPSHOT_ATTRIBUTE}]) { visibility: hidden; }`;

  let covering = true;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const observer = new MutationObserver(() => {
    if (liveSettled(root, cover)) release();
  });
  function release(): void {
    covering = false;
    observer.disconnect();
    clearTimeout(timer);
    cover.remove();
    styles.remove();
  }

  try {
    cover.append(inertMarkup(doc, snapshot.html));
    doc.head.append(styles);
    root.prepend(cover);
    restoreScroll(cover);
    observer.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ["aria-busy"] });
    timer = setTimeout(release, backstopMs);
    performance.mark(SNAPSHOT_MARK);
  } catch {
    release();
  }
  return () => covering;
}
