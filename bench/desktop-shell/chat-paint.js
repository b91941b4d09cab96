// Runs inside the app's page as early as the automation session allows and resolves when the chat
// module's first render has been painted: the first frame after React committed an element into
// #studio-root (single-spa's empty application wrapper does not count). The time taken is the end of
// that frame's rendering: a message posted from its animation frame callback runs after the paint.
async (timeoutMs) => {
  const path = location.pathname;
  const rendered = () => {
    const root = document.getElementById("studio-root");
    if (root === null) return false;
    return [...root.querySelectorAll("*")].some((element) => !element.id.startsWith("single-spa-application:"));
  };
  if (rendered()) return { outcome: "missed", path };

  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!rendered()) return;
      observer.disconnect();
      clearTimeout(timer);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () =>
          resolve({
            outcome: document.querySelector(".ochat-load-failed") ? "failed" : "painted",
            path: location.pathname,
            paintedEpochMs: performance.timeOrigin + performance.now(),
            navigationStartEpochMs: performance.timeOrigin,
            marks: Object.fromEntries(
              performance.getEntriesByType("mark").map((mark) => [mark.name, performance.timeOrigin + mark.startTime]),
            ),
          });
        channel.port2.postMessage(null);
      });
    });
    const timer = setTimeout(() => {
      observer.disconnect();
      resolve({
        outcome: document.body.classList.contains("is-signed-out") ? "signed out" : "nothing mounted",
        path: location.pathname,
      });
    }, timeoutMs);
    observer.observe(document, { childList: true, subtree: true });
  });
}
