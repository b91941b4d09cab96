// Runs in the page as early as it can (an init script in Chromium, the automation session's first
// reach in the desktop window) and watches for the destination's content: on a /c/ path the
// transcript showing the thread's last message, elsewhere the first element a module rendered into
// #studio-root. The figure is the end of the frame that painted it, from the navigation start: a
// message posted from the next animation frame runs once that frame has rendered. It also keeps when
// the content reached the DOM and the page's User Timing marks (ms from the navigation start). Called
// again, it reports its state. `previousOrigin` is the time origin of the page the move started
// from: while that page is still the one answering, the probe stays out of it.
(chatMarker, previousOrigin) => {
  if (performance.timeOrigin === previousOrigin) return { outcome: "old page" };
  if (window.__sectionSwitchProbe) return window.__sectionSwitchProbe;
  const chat = location.pathname.startsWith("/c/");
  const shown = () => {
    if (chat) return document.querySelector(".ochat-viewport")?.textContent.includes(chatMarker) ?? false;
    const root = document.getElementById("studio-root");
    return root !== null && [...root.querySelectorAll("*")].some((el) => !el.id.startsWith("single-spa-application:"));
  };
  const state = { outcome: "waiting", path: location.pathname };
  window.__sectionSwitchProbe = state;
  if (shown()) {
    state.outcome = "missed";
    return state;
  }
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    state.inDomMs = performance.now();
    observer.disconnect();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        state.paintedMs = performance.now();
        state.marks = Object.fromEntries(performance.getEntriesByType("mark").map((mark) => [mark.name, mark.startTime]));
        state.outcome = "painted";
      };
      channel.port2.postMessage(null);
    });
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  return state;
}
