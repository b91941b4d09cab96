// Prints the desktop shell's start-up, memory, bridge and asset figures beside a bare WebKitGTK
// window measured in the same run on the same machine. Not a test: it asserts nothing.
//   node bench/desktop-shell/run.mjs
// Needs build/shell-release (orvia-studio and orvia-bare-webkit-page), xvfb-run and WebKitWebDriver.
import { readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { findAppPid, launch, sleep, tempDir } from "../../tests/e2e/desktop/harness.mjs";
import { measureBarePage } from "./bare-page.mjs";
import { startedAtEpochMs, treePssMiB } from "./processes.mjs";

const measureSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "measure.js"), "utf8");
const idleMs = 3_000;

async function measureApp() {
  const home = tempDir("orvia-bench-home-");
  const app = await launch({ env: { HOME: home } });
  try {
    const pid = app.pid || findAppPid(app.driverPid);
    await app.waitForDocument();
    const figures = await app.script(
      `const measure = ${measureSource};
       return measure(() => window.__DESKTOP_BRIDGE__.invoke("app|version"));`,
    );
    const startToPaint = figures.firstContentfulPaintEpochMs - startedAtEpochMs(pid);
    await sleep(idleMs);
    return { ...figures, startToPaint, pssMiB: treePssMiB(pid) };
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

const reference = await measureBarePage({ idleMs });
const shell = await measureApp();

const rows = [
  ["process start -> first contentful paint (ms)", "startToPaint"],
  ["idle PSS of the process tree (MiB)", "pssMiB"],
  ["bridge round trip p50 (ms)", "bridgeP50"],
  ["bridge round trip p95 (ms)", "bridgeP95"],
  ["asset request p50 (ms)", "assetP50"],
  ["asset request p95 (ms)", "assetP95"],
];
const cell = (value) => value.toFixed(2).padStart(12);
console.log(`${"figure".padEnd(46)}${"orvia-studio".padStart(12)}${"bare page".padStart(12)}${"ratio".padStart(8)}`);
for (const [label, key] of rows) {
  console.log(`${label.padEnd(46)}${cell(shell[key])}${cell(reference[key])}${(shell[key] / reference[key]).toFixed(2).padStart(8)}`);
}
console.log(
  "\norvia-studio: signed-out root document over the embedded assets, driven by WebDriver (automation on);" +
    "\n  round trip = app|version through __DESKTOP_BRIDGE__, asset = /sdk/main.js (brotli, decompressed per request)." +
    "\nbare page: static HTML from a custom scheme, echo message handler, the same file served uncompressed.",
);
