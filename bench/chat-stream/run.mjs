// Prints, for Debian's Chromium and for the desktop window, how fast a streamed answer reaches the
// screen in a 4,000-message thread, beside the same stream in a new, empty chat measured in the same
// run and the budget. Not a test: it never fails on a figure.
//   ORVIA_BUILD_DIR=build/<dir> node bench/chat-stream/run.mjs [chromium] [desktop]
// Needs the front-end build (dist-browser, dist-desktop, dist-cdn) and, in ORVIA_BUILD_DIR,
// gateway/orvia-gateway and src/orvia-studio; xvfb-run and WebKitWebDriver for the desktop.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const MESSAGES = 4000;
const CHUNKS = 300;
const TOKEN_RATE = 200;

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const buildDir = path.resolve(repoRoot, process.env.ORVIA_BUILD_DIR ?? "build/release");
process.env.ORVIA_BUILD_DIR = buildDir;
process.env.ORVIA_STUDIO_BINARY ??= path.join(buildDir, "src/orvia-studio");
const profile = process.env.ORVIA_PROFILE || "local";
const engines = process.argv.slice(2).length > 0 ? process.argv.slice(2) : ["chromium", "desktop"];

// The harnesses read the build location when they load.
const { startGateway } = await import("../../tests/e2e/browser/harness.mjs");
const { measureInChromium } = await import("./chromium.mjs");
const { measureInDesktop } = await import("./desktop.mjs");
const { startDesktopGateway } = await import("./desktopGateway.mjs");
const { lastMessageMarker, prepareReader } = await import("./gatewayControl.mjs");
const { engineRows, floorRows, printTable } = await import("./report.mjs");
const { measureEngineFloor } = await import("./engineFloor.mjs");
const { SETTLE_MS } = await import("./timing.mjs");

async function measureEngine(api, measure) {
  const reader = await prepareReader(api, { messages: MESSAGES, chunks: CHUNKS });
  if (reader.tokenRate !== TOKEN_RATE) throw new Error(`the gateway streams ${reader.tokenRate} chunks/s, not ${TOKEN_RATE}`);
  const marker = await lastMessageMarker(api, reader.token, reader.longThread, MESSAGES);
  const common = { token: reader.token, trigger: reader.trigger, chunks: CHUNKS };
  const reference = await measure({ ...common, threadId: reader.emptyThread, marker: "" });
  const long = await measure({ ...common, threadId: reader.longThread, marker });
  return engineRows({ ...long, chunksSent: CHUNKS }, { ...reference, chunksSent: CHUNKS }, MESSAGES);
}

// The figures are only comparable with the machine's load in view: printed at the start and the end.
const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const started = Date.now();
const loadAtStart = loadAverage();
const columns = [`${MESSAGES.toLocaleString("en")} messages`, "empty chat (reference)", "budget"];

if (engines.includes("chromium")) {
  const gateway = await startGateway({ tokenRate: TOKEN_RATE });
  try {
    const rows = await measureEngine(gateway.api, (page) => measureInChromium({ ...page, site: gateway.site }));
    printTable("Chromium (/usr/bin/chromium, headless, playwright-core)", columns, rows);
  } finally {
    await gateway.close();
  }
}

if (engines.includes("desktop")) {
  const gateway = await startDesktopGateway({
    repoRoot,
    binary: path.join(buildDir, "gateway/orvia-gateway"),
    profile,
    tokenRate: TOKEN_RATE,
  });
  try {
    const rows = await measureEngine(gateway.api, measureInDesktop);
    printTable("Desktop window (orvia-studio under Xvfb, WebKitWebDriver)", columns, rows);
  } finally {
    await gateway.close();
  }
  const floor = await measureEngineFloor({ buildDir, chunks: CHUNKS, tokenRate: TOKEN_RATE });
  printTable(
    "Engine floor: a bare WebKitGTK page under Xvfb appending the same stamped tokens once per frame",
    ["bare page", "", "budget"],
    floorRows({ ...floor, chunksSent: CHUNKS }),
  );
}

console.log(
  `\n${CHUNKS} text chunks at ${TOKEN_RATE} chunks/s; chunk → painted frame = the gateway's wall-clock time of the` +
    "\nchunk's emit slot to the task after the first animation frame once the DOM shows it (same machine clock)." +
    "\nCPU streaming = user and system time of the renderer or web process(es) over the same span (first stamp" +
    "\nto the last painted frame); a latency ratio only shows what this costs when the CPUs are busy." +
    "\nPSS per rendered message = (PSS with the long thread - PSS with the empty chat) / messages, each read" +
    `\n${SETTLE_MS / 1000} s after the transcript went quiet. Single runs on a shared machine: compare the columns of one run.` +
    `\nload average (1, 5, 15 min): ${loadAtStart} at the start, ${loadAverage()} at the end` +
    `\nbenchmark took ${((Date.now() - started) / 1000).toFixed(0)} s`,
);
