// Runs inside the chat page, installed after it loaded. Watches the transcript for the deltas of a
// stamped answer ("s<gateway wall-clock ms> ") and, for each one, takes the wall-clock time of the
// task that follows the first animation frame after the DOM showed it: the frame's rendering is
// done by then. Long tasks are collected where the engine reports them.
() => {
  const stampPattern = /(?:^|\s)s(\d{13})(?=\s|$)/g;
  // The stamped answer is the transcript's last message: only the tail of the transcript is read,
  // so the probe's cost does not grow with the thread.
  const tailTextNodes = 200;
  const transcript = () => document.querySelector(".ochat-viewport") ?? document.body;
  const observed = transcript();
  const seen = new Set();
  const latencies = [];
  let waiting = [];
  let frameRequested = false;
  let lastPaintedAt = 0;
  let probeMs = 0;

  const longTasksReported =
    typeof PerformanceObserver !== "undefined" && (PerformanceObserver.supportedEntryTypes ?? []).includes("longtask");
  const longTasks = [];
  if (longTasksReported) {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        longTasks.push({ startedAt: performance.timeOrigin + entry.startTime, duration: entry.duration });
      }
    }).observe({ type: "longtask" });
  }

  const painted = () => {
    lastPaintedAt = Date.now();
    for (const stamp of waiting) latencies.push(lastPaintedAt - stamp);
    waiting = [];
    frameRequested = false;
  };
  const afterFrame = () => {
    const channel = new MessageChannel();
    channel.port1.onmessage = painted;
    channel.port2.postMessage(null);
  };

  // True when the text holds a stamp; new stamps wait for the next frame.
  const scan = (text) => {
    let found = false;
    for (const match of text.matchAll(stampPattern)) {
      found = true;
      const stamp = Number(match[1]);
      if (seen.has(stamp)) continue;
      seen.add(stamp);
      waiting.push(stamp);
    }
    return found;
  };

  // Reads text nodes backwards from the end of the transcript until the run of stamped ones ends.
  const scanTail = () => {
    const walker = document.createTreeWalker(transcript(), NodeFilter.SHOW_TEXT);
    let inStamps = false;
    let node = walker.lastChild();
    for (let read = 0; node && read < tailTextNodes; read += 1, node = walker.previousNode()) {
      if (scan(node.data)) inStamps = true;
      else if (inStamps) break;
    }
  };

  new MutationObserver(() => {
    const started = performance.now();
    scanTail();
    if (waiting.length > 0 && !frameRequested) {
      frameRequested = true;
      requestAnimationFrame(afterFrame);
    }
    probeMs += performance.now() - started;
  }).observe(observed, { subtree: true, childList: true, characterData: true });

  window.__chatStreamProbe = {
    progress() {
      return { seen: seen.size, pending: waiting.length };
    },
    results() {
      const firstStamp = Math.min(...seen);
      const during = longTasks.filter((task) => task.startedAt >= firstStamp && task.startedAt <= lastPaintedAt);
      return {
        observed: observed === document.body ? "document.body" : ".ochat-viewport",
        chunksSeen: seen.size,
        latencies: [...latencies],
        longTasksReported,
        longTasks: during.length,
        probeMs,
        span: { from: firstStamp, to: lastPaintedAt },
      };
    },
  };
}
