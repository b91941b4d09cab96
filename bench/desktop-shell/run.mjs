// Prints the desktop shell's start-up, memory, bridge and asset figures beside a bare WebKitGTK
// window measured in the same run on the same machine: the medians of a few rounds (3 by default), each
// measuring both. Not a test: it asserts nothing.
//   node bench/desktop-shell/run.mjs [rounds]
// Needs build/shell-release (orvia-studio and orvia-bare-webkit-page), xvfb-run and WebKitWebDriver.
import { readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { findAppPid, launch, sleep, tempDir } from "../../tests/e2e/desktop/harness.mjs";
import { measureAutomatedBarePage, measureBarePage } from "./bare-page.mjs";
import { median } from "./median.mjs";
import { startedAtEpochMs, treePssMiB, treeResidentAloneMiB } from "./processes.mjs";

const measureSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "measure.js"), "utf8");
const idleMs = 3_000;
const rounds = Number(process.argv[2] ?? 3);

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
    return { ...figures, startToPaint, pssMiB: treePssMiB(pid), aloneMiB: treeResidentAloneMiB(pid) };
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

const measured = [];
for (let round = 0; round < rounds; round += 1) {
  measured.push({
    reference: await measureBarePage({ idleMs }),
    driven: await measureAutomatedBarePage(),
    shell: await measureApp(),
  });
}
// A figure's median over the rounds; side is "reference", "driven" or "shell".
const medianOf = (side, key) => median(measured.map((round) => round[side][key]));

const rows = [
  ["process start -> first contentful paint (ms)", "startToPaint"],
  ["  the same, bare page driven by WebDriver", "startToPaint", "driven"],
  ["idle memory of the process tree alone (MiB)", "aloneMiB"],
  ["idle PSS of the process tree (MiB)", "pssMiB"],
  ["bridge round trip p50 (ms)", "bridgeP50"],
  ["bridge round trip p95 (ms)", "bridgeP95"],
  ["asset request p50 (ms)", "assetP50"],
  ["asset request p95 (ms)", "assetP95"],
];
const cell = (value) => value.toFixed(2).padStart(12);
console.log(`${"figure".padEnd(46)}${"orvia-studio".padStart(12)}${"bare page".padStart(12)}${"ratio".padStart(8)}`);
for (const [label, key, bareSide = "reference"] of rows) {
  const [app, bare] = [medianOf("shell", key), medianOf(bareSide, key)];
  console.log(`${label.padEnd(46)}${cell(app)}${cell(bare)}${(app / bare).toFixed(2).padStart(8)}`);
}
console.log(
  `\nMedians of ${rounds} rounds.` +
    "\norvia-studio: signed-out root document over the embedded assets, driven by WebDriver (automation on);" +
    "\n  round trip = app|version through __DESKTOP_BRIDGE__, asset = /sdk/main.js (brotli, decompressed per request)." +
    "\nbare page: static HTML from a custom scheme, echo message handler, the same file served uncompressed;" +
    "\n  started on its own, and for the second row started by WebKitWebDriver with automation on as the app is.",
);
