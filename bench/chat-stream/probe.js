// Runs inside the chat page, installed after it loaded. Watches the transcript for the deltas of a
// stamped answer ("s<gateway wall-clock ms> ") and, for each one, takes the wall-clock time of the
// task that follows the first animation frame after the DOM showed it: the frame's rendering is
// done by then. Long tasks are collected where the engine reports them.
() => {
  const stampPattern = /(?:^|\s)s(\d{13})(?=\s|$)/g;
  const root = document.querySelector(".ochat-viewport") ?? document.body;
  const seen = new Set();
  const latencies = [];
  let waiting = [];
  let frameRequested = false;
  let lastPaintedAt = 0;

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
  const scan = (text) => {
    for (const match of text.matchAll(stampPattern)) {
      const stamp = Number(match[1]);
      if (seen.has(stamp)) continue;
      seen.add(stamp);
      waiting.push(stamp);
    }
  };

  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "characterData") scan(record.target.data);
      else for (const node of record.addedNodes) scan(node.textContent ?? "");
    }
    if (waiting.length > 0 && !frameRequested) {
      frameRequested = true;
      requestAnimationFrame(afterFrame);
    }
  }).observe(root, { subtree: true, childList: true, characterData: true });

  window.__chatStreamProbe = {
    observed: root === document.body ? "document.body" : ".ochat-viewport",
    progress() {
      return { seen: seen.size, pending: waiting.length };
    },
    results() {
      const firstStamp = Math.min(...seen);
      const during = longTasks.filter((task) => task.startedAt >= firstStamp && task.startedAt <= lastPaintedAt);
      return {
        observed: this.observed,
        chunksSeen: seen.size,
        latencies: [...latencies],
        longTasksReported,
        longTasks: during.length,
        longestTaskMs: during.reduce((longest, task) => Math.max(longest, task.duration), 0),
      };
    },
  };
}
