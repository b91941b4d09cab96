// Runs in the page as early as it can (an init script in Chromium, the automation session's first
// reach in the desktop window) and watches for the destination's content: on a /c/ path a visible
// transcript showing the thread's last message, elsewhere the first element a module rendered into
// #studio-root. The figure is the end of the frame that painted it, from the navigation start: a
// message posted from the next animation frame runs once that frame has rendered. On a /c/ path the
// desktop window may first paint the thread's kept snapshot (inert, before any module runs) and the
// live transcript later: both frames are timed, and the figure is the first. It also keeps when the
// live content reached the DOM and the page's User Timing marks (ms from the navigation start). Called
// again, it reports its state. `previousOrigin` is the time origin of the page the move started
// from: while that page is still the one answering, the probe stays out of it.
(chatMarker, previousOrigin) => {
  if (performance.timeOrigin === previousOrigin) return { outcome: "old page" };
  if (window.__sectionSwitchProbe) return window.__sectionSwitchProbe;
  const chat = location.pathname.startsWith("/c/");
  // While the snapshot's cover is in the page, the live content beneath it is hidden.
  const cover = () => document.querySelector("div[data-route-snapshot]");
  const shows = (viewport) => viewport?.textContent.includes(chatMarker) ?? false;
  const liveShown = () => {
    if (chat) {
      return cover() === null && [...document.querySelectorAll(".ochat-viewport")].some(shows);
    }
    const root = document.getElementById("studio-root");
    return root !== null && [...root.querySelectorAll("*")].some((el) => !el.id.startsWith("single-spa-application:"));
  };
  const keptShown = () => chat && shows(cover()?.querySelector(".ochat-viewport"));
  const afterFrame = (done) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now());
      channel.port2.postMessage(null);
    });
  const state = { outcome: "waiting", path: location.pathname };
  window.__sectionSwitchProbe = state;
  if (liveShown()) {
    state.outcome = "missed";
    return state;
  }
  // The snapshot goes in while the document is parsed. The frame that follows it is timed, but the
  // page's first paint (the floor's own figure) is what counts when it came after the snapshot went in:
  // that frame held it. A page that painted before it then cannot be timed.
  let snapshotSeen = false;
  const timeSnapshot = () => {
    if (snapshotSeen || !keptShown()) return;
    snapshotSeen = true;
    afterFrame((ms) => (state.snapshotNextFrameMs = ms));
  };
  const snapshotPainted = () => {
    const inserted = performance.getEntriesByName("orvia:route-snapshot")[0]?.startTime;
    const firstPaint = performance.getEntriesByName("first-contentful-paint")[0]?.startTime;
    if (inserted === undefined || firstPaint === undefined) return undefined;
    return firstPaint >= inserted ? firstPaint : state.snapshotNextFrameMs;
  };
  timeSnapshot();
  const observer = new MutationObserver(() => {
    timeSnapshot();
    if (!liveShown()) return;
    state.inDomMs = performance.now();
    observer.disconnect();
    afterFrame((ms) => {
      state.livePaintedMs = ms;
      if (snapshotSeen) state.snapshotPaintedMs = snapshotPainted();
      state.paintedMs = Math.min(ms, state.snapshotPaintedMs ?? ms);
      state.marks = Object.fromEntries(performance.getEntriesByType("mark").map((mark) => [mark.name, mark.startTime]));
      // A snapshot that cannot be timed makes the move a miss rather than a live-only figure.
      state.outcome = snapshotSeen && state.snapshotPaintedMs === undefined ? "missed" : "painted";
    });
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  return state;
}
