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
 * The live content has shown itself: the module has rendered into its element (more than single-spa's
 * empty application wrapper) and nothing there is marked as still loading (`aria-busy`: a thread being
 * opened, an answer whose renderer is on its way).
 */
function liveSettled(root: HTMLElement): boolean {
  const first = root.firstElementChild;
  const content = first?.id.startsWith("single-spa-application:") ? first.firstElementChild : first;
  return content != null && root.querySelector('[aria-busy="true"]') === null;
}

function restoreScroll(cover: Element): void {
  for (const element of cover.querySelectorAll(`[${FROM_BOTTOM_ATTRIBUTE}]`)) {
    const fromBottom = Number(element.getAttribute(FROM_BOTTOM_ATTRIBUTE));
    if (Number.isFinite(fromBottom)) element.scrollTop = element.scrollHeight - fromBottom;
  }
}

/**
 * Paints `snapshot` as an inert cover in place of `root`'s live content, which lays out unseen, and
 * takes it away in the same task as the live content settles (so no frame shows both or neither).
 * The cover is the element just before `root`, not inside it: React clears its container when it
 * first renders there. Answers a function telling whether the cover is still there.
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
  // The live view stays in layout, so that it scrolls and measures as it will be seen. It is made
  // transparent rather than invisible, so that it can take focus (the composer's autofocus, and keys
  // typed meanwhile land there), and out of the pointer's reach. The cover takes the main area, as the
  // module's element does.
  const live = `#${root.id}`;
  styles.textContent =
    `${snapshot.css}\n${live} { opacity: 0; }\n${live}, ${live} * { pointer-events: none !important; }\n` +
    `div[${SNAPSHOT_ATTRIBUTE}] { position: absolute; inset: 0; }`;

  let covering = true;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const observer = new MutationObserver(() => {
    if (liveSettled(root)) release();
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
    root.before(cover);
    restoreScroll(cover);
    observer.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ["aria-busy"] });
    timer = setTimeout(release, backstopMs);
    performance.mark(SNAPSHOT_MARK);
  } catch {
    release();
  }
  return () => covering;
}
