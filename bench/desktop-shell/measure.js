// Runs inside the page (the app's or the bare reference's) and returns the figures. `call` makes one
// native round trip.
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

  const bridge = [];
  for (let i = 0; i < 20; i += 1) await call("warm-up");
  for (let i = 0; i < 500; i += 1) {
    const start = performance.now();
    await call("round trip");
    bridge.push(performance.now() - start);
  }

  const assets = [];
  const asset = location.protocol === "bare:" ? "/asset.js" : "/sdk/main.js";
  for (let i = 0; i < 200; i += 1) {
    const start = performance.now();
    await (await fetch(asset, { cache: "no-store" })).arrayBuffer();
    assets.push(performance.now() - start);
  }

  return {
    firstContentfulPaintEpochMs: performance.timeOrigin + paint.startTime,
    bridgeP50: percentile(bridge, 50),
    bridgeP95: percentile(bridge, 95),
    assetP50: percentile(assets, 50),
    assetP95: percentile(assets, 95),
  };
}
