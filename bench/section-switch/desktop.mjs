// The desktop window under Xvfb through WebKitWebDriver: warm moves in orvia-studio, then the same
// rendered pages as static snapshots in the bare WebKitGTK window (the desktop-shell benchmarks'
// reference program, painting as the app does), served from its own custom scheme as the app serves
// its pages from the app scheme.
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch, tempDir } from "../../tests/e2e/desktop/harness.mjs";
import { signInAppPage } from "../chat-stream/desktop.mjs";
import { pageQuiet } from "../chat-stream/pageScripts.mjs";
import { appMove, snapshotMove, snapshotSource, warmMoves } from "./moves.mjs";

// "none": the session answers while the new page is still loading, so the probe gets in early.
const pageLoadStrategy = "none";

export async function measureDesktop({ reader, destinations, rounds, bareBinary }) {
  const app = await launch({ pageLoadStrategy });
  const evaluate = (expression) => app.script(`return ${expression};`);
  let appSamples;
  const snapshots = [];
  try {
    const origin = await signInAppPage(app, reader.token);
    const urls = destinations.map((path) => origin + path);
    const move = (url, options) => appMove(evaluate, url, reader.chatMarker, options);
    // Each round moves to the chat twice, both times from home: once as a user does (the window
    // paints the snapshot it kept of the thread first) and once from a page that drops that snapshot
    // as it is left, the live render alone in the same run.
    const [chat, home] = urls;
    const plan = [{ url: chat }, { url: home }, { url: chat, dropSnapshot: true }, { url: home }];
    const [withSnapshot, homeMoves, liveOnly] = await warmMoves((step) => move(step.url, step), plan, rounds);
    appSamples = [withSnapshot, homeMoves, liveOnly];
    for (const url of urls) {
      await move(url);
      await evaluate(`(${pageQuiet})()`);
      snapshots.push(await evaluate(`(${snapshotSource})()`));
    }
  } finally {
    await app.stop();
  }
  const floorSamples = [];
  for (const snapshot of snapshots) floorSamples.push(await snapshotFloor(snapshot, rounds, bareBinary));
  // The live-only chat move shows the same content as the first.
  return { appSamples, floorSamples: [...floorSamples, floorSamples[0]] };
}

async function snapshotFloor(snapshot, rounds, bareBinary) {
  const work = tempDir("orvia-bench-snapshot-");
  const page = join(work, "snapshot.html");
  writeFileSync(page, snapshot);
  writeFileSync(join(work, "asset.js"), "");
  writeFileSync(join(work, "measure.js"), "async () => null");
  const bare = await launch({
    env: { HOME: work },
    binary: bareBinary,
    args: ["--automation", page, join(work, "asset.js"), join(work, "measure.js")],
    name: "orvia-bare-webkit-page",
    pageLoadStrategy,
  });
  try {
    const evaluate = (expression) => bare.script(`return ${expression};`);
    // The program serves its one page at every path: two addresses make moves between pages.
    const samples = await warmMoves((url) => snapshotMove(evaluate, url), ["bare://localhost/a", "bare://localhost/b"], rounds);
    return samples.flat();
  } finally {
    await bare.stop();
    rmSync(work, { recursive: true, force: true });
  }
}
