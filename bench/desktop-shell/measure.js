// Runs inside the page (the app's or the bare reference's) and returns the figures. `call` makes one
// native round trip. WebKit coarsens performance.now() to whole milliseconds, so each sample is the
// mean of a small batch of sequential calls.
async (call) => {
  const percentile = (values, p) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
  };
  const paint = await new Promise((resolve) => {
    const find = () => performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
    const poll = () => (find() ? resolve(find()) : setTimeout(poll, 20));
    poll();
  });

  // The app's start-up splash animates until up to 1.5 s after its root module starts; the loops
  // measure a quiet page, so they wait for it to go (the bare page has none).
  await new Promise((resolve) => {
    const poll = () => (document.querySelector("[data-shell-splash]") ? setTimeout(poll, 20) : resolve());
    poll();
  });

  // Both pages get the same quiet second before the loops start.
  await new Promise((resolve) => setTimeout(resolve, 1000));

  const sample = async (batches, size, once) => {
    const means = [];
    for (let batch = 0; batch < batches; batch += 1) {
      const start = performance.now();
      for (let i = 0; i < size; i += 1) await once();
      means.push((performance.now() - start) / size);
    }
    return means;
  };

  for (let i = 0; i < 20; i += 1) await call("warm-up");
  const bridge = await sample(100, 10, () => call("round trip"));

  const asset = location.protocol === "bare:" ? "/asset.js" : "/sdk/main.js";
  const assets = await sample(50, 5, async () => {
    await (await fetch(asset, { cache: "no-store" })).arrayBuffer();
  });

  return {
    navigationStartEpochMs: performance.timeOrigin,
    firstContentfulPaintEpochMs: performance.timeOrigin + paint.startTime,
    bridgeP50: percentile(bridge, 50),
    bridgeP95: percentile(bridge, 95),
    assetP50: percentile(assets, 50),
    assetP95: percentile(assets, 95),
  };
}
