// Prints the desktop shell's start-up, memory, bridge and asset figures beside a bare WebKitGTK
// window measured in the same run on the same machine. Not a test: it asserts nothing.
//   node bench/desktop-shell/run.mjs
// Needs build/shell-release (orvia-studio and orvia-bare-webkit-page), xvfb-run and WebKitWebDriver.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync, readlinkSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { findAppPid, launch, repoRoot, sleep, tempDir, until } from "../../tests/e2e/desktop/harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const bareBinary = resolve(
  process.env.ORVIA_BARE_PAGE_BINARY ?? join(repoRoot, "build/shell-release/bench/desktop-shell/orvia-bare-webkit-page"),
);
const measureSource = readFileSync(join(here, "measure.js"), "utf8");
const asset = join(repoRoot, "dist-desktop/sdk/main.js");
const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
const idleMs = 3_000;

// Wall-clock time a process started, from its start tick and the system uptime.
function startedAtEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const startTicks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  const uptimeSeconds = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptimeSeconds * 1000 - (startTicks * 1000) / ticksPerSecond);
}

function children() {
  const byParent = new Map();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!pid) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      byParent.set(parent, [...(byParent.get(parent) ?? []), pid]);
    } catch {
      // exited while listing
    }
  }
  return byParent;
}

// Proportional set size of a process and all its descendants (the web and network processes).
function treePssMiB(root) {
  const byParent = children();
  let totalKiB = 0;
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    pending.push(...(byParent.get(pid) ?? []));
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      totalKiB += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // exited or not readable
    }
  }
  return totalKiB / 1024;
}

function descendantWithExe(ancestor, exe) {
  const byParent = children();
  const pending = [ancestor];
  while (pending.length) {
    const pid = pending.pop();
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === exe) return pid;
    } catch {
      // not ours to read
    }
    pending.push(...(byParent.get(pid) ?? []));
  }
  return 0;
}

async function measureBarePage() {
  const xdg = tempDir("orvia-bench-xdg-");
  const runner = spawn(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1400x1000x24", bareBinary, join(here, "bare-page.html"), asset, join(here, "measure.js")],
    { detached: true, stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, XDG_CACHE_HOME: xdg, XDG_DATA_HOME: xdg } },
  );
  try {
    let output = "";
    runner.stdout.on("data", (chunk) => (output += chunk));
    const line = await until("the bare page's figures", () => output.split("\n").find((l) => l.startsWith("{")), {
      timeout: 60_000,
    });
    const pid = descendantWithExe(runner.pid, bareBinary);
    const figures = JSON.parse(line);
    const startToPaint = figures.firstContentfulPaintEpochMs - startedAtEpochMs(pid);
    await sleep(idleMs);
    return { ...figures, startToPaint, pssMiB: treePssMiB(pid) };
  } finally {
    process.kill(-runner.pid, "SIGKILL");
  }
}

async function measureApp() {
  const app = await launch();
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
  }
}

const reference = await measureBarePage();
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
