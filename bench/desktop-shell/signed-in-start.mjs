// Prints the desktop build's cold start with a signed-in profile: process start → the page's first
// contentful paint and → the first painted frame of the chat, beside a bare WebKitGTK page's process
// start → first contentful paint, measured in the same round both on its own and driven by
// WebKitWebDriver as the app is. Not a test: it asserts nothing.
//   node bench/desktop-shell/signed-in-start.mjs [rounds]
// Needs the app binary and its build's orvia-gateway (ORVIA_STUDIO_BINARY picks the build), the bare
// page binary (ORVIA_BARE_PAGE_BINARY), xvfb-run and WebKitWebDriver. The gateway takes the local
// profile's fixed ports 127.0.0.1:47800 and :47802; the start waits while another run holds them.
import { readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, tempDir } from "../../tests/e2e/desktop/harness.mjs";
import { startGateway } from "../../tests/e2e/desktop/local-gateway.mjs";
import { measureAutomatedBarePage, measureBarePage } from "./bare-page.mjs";
import { median } from "./median.mjs";
import { startedAtEpochMs } from "./processes.mjs";
import { signInProfile } from "./signedInProfile.mjs";

const chatPaintSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "chat-paint.js"), "utf8");
const rounds = Number(process.argv[2] ?? 3);
const mountTimeoutMs = 15_000;
const attemptsPerRound = 3;
const budgetMs = 1000;
const budgetRatio = 1.2;
// The splash begins to leave this long after the root module starts on a fresh session.
const splashVisibleMs = 900;

// One cold start: the web cache is dropped, the web storage (token and profile) kept.
async function measureSignedInStart(profile) {
  rmSync(join(profile.xdg, "cache"), { recursive: true, force: true });
  const app = await launch(profile);
  try {
    const result = await app.script(`return (${chatPaintSource})(arguments[0]);`, [mountTimeoutMs]);
    const startedAt = startedAtEpochMs(app.pid);
    const firstPaint = await app.script(
      `return performance.timeOrigin +
         (performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint")?.startTime ?? NaN);`,
    );
    const painted = result.outcome === "painted";
    const since = (epochMs) => (painted && epochMs !== undefined ? epochMs - startedAt : NaN);
    return {
      ...result,
      startToFirstPaint: firstPaint - startedAt,
      startToChatPaint: since(result.paintedEpochMs),
      startToNavigation: since(result.navigationStartEpochMs),
      startToShell: since(result.marks?.["orvia:shell-start"]),
      startToChatModule: since(result.marks?.["orvia:chat-module"]),
    };
  } finally {
    await app.stop();
  }
}

const ms = (value) => (Number.isFinite(value) ? value.toFixed(0) : "—").padStart(14);

const home = tempDir("orvia-bench-home-");
const profile = { env: { HOME: home }, xdg: tempDir("orvia-bench-xdg-") };
const gateway = await startGateway();
const results = [];
try {
  await signInProfile(gateway, profile);
  for (let round = 1; round <= rounds; round += 1) {
    const bare = await measureBarePage({ idleMs: 0 });
    const driven = await measureAutomatedBarePage();
    let app;
    for (let attempt = 1; attempt <= attemptsPerRound; attempt += 1) {
      app = await measureSignedInStart(profile);
      if (app.outcome !== "missed") break;
    }
    results.push({
      round,
      bare: bare.startToPaint,
      bareNavigation: bare.startToNavigation,
      driven: driven.startToPaint,
      drivenNavigation: driven.startToNavigation,
      ...app,
    });
  }
} finally {
  await gateway.close();
  rmSync(home, { recursive: true, force: true });
  rmSync(profile.xdg, { recursive: true, force: true });
}

const ratio = (value, reference) =>
  (Number.isFinite(value / reference) ? (value / reference).toFixed(2) : "—").padStart(8);
console.log(
  `${"round".padEnd(7)}${"bare page".padStart(14)}${"bare, driven".padStart(14)}${"app 1st paint".padStart(14)}` +
    `${"chat painted".padStart(14)}${"1st/drv".padStart(8)}${"chat/drv".padStart(9)}  outcome (path)`,
);
for (const { round, bare, driven, startToFirstPaint, startToChatPaint, outcome, path } of results) {
  console.log(
    `${String(round).padEnd(7)}${ms(bare)}${ms(driven)}${ms(startToFirstPaint)}${ms(startToChatPaint)}` +
      `${ratio(startToFirstPaint, driven)} ${ratio(startToChatPaint, driven)}  ${outcome} (${path})`,
  );
}
const medianOf = (key) => median(results.map((r) => r[key]));
const [bareMedian, drivenMedian] = [medianOf("bare"), medianOf("driven")];
const [firstMedian, chatMedian] = [medianOf("startToFirstPaint"), medianOf("startToChatPaint")];
console.log(
  `${"median".padEnd(7)}${ms(bareMedian)}${ms(drivenMedian)}${ms(firstMedian)}${ms(chatMedian)}` +
    `${ratio(firstMedian, drivenMedian)} ${ratio(chatMedian, drivenMedian)}`,
);
console.log(
  `\nbudget: ≤ ${budgetRatio} × the bare page and ≤ ${budgetMs} ms. At the medians: app first paint` +
    ` ${ms(firstMedian).trim()} ms = ${ratio(firstMedian, drivenMedian).trim()} × the driven bare page` +
    ` (${ratio(firstMedian, bareMedian).trim()} × the undriven one);` +
    `\nchat painted ${ms(chatMedian).trim()} ms = ${ratio(chatMedian, drivenMedian).trim()} × the driven bare page` +
    ` (${ratio(chatMedian, bareMedian).trim()} × the undriven one).` +
    "\nAll figures in ms from the process start (/proc, 10 ms ticks). bare page: first contentful paint of a static page," +
    "\nstarted on its own; bare, driven: the same started by WebKitWebDriver with automation on, as the app is here;" +
    "\napp 1st paint: first contentful paint of the signed-in app (chrome and splash); chat painted: the first frame" +
    "\nafter the chat module rendered into #studio-root (see README).",
);

// The second start figure: the chat must be drawn before the splash begins to leave.
const shellToChat = median(results.map((r) => r.startToChatPaint - r.startToShell));
console.log(
  `\nchat painted ${ms(shellToChat).trim()} ms after the root module started (median); the splash begins to leave` +
    ` ${splashVisibleMs} ms after it, so the chat is drawn ${ms(splashVisibleMs - shellToChat).trim()} ms before` +
    ` (budget: drawn before it leaves).`,
);

// Where the time goes: the median of each phase's end, from the process start.
const phases = [
  ["navigation start (the page's time origin)", "drivenNavigation", "startToNavigation"],
  ["root module starts", null, "startToShell"],
  ["chat module and its imports evaluated", null, "startToChatModule"],
  ["first contentful paint / chat painted", "driven", "startToChatPaint"],
];
console.log(`\n${"phase".padEnd(44)}${"bare, driven".padStart(14)}${"orvia-studio".padStart(14)}`);
for (const [label, bareKey, appKey] of phases) {
  console.log(`${label.padEnd(44)}${ms(bareKey ? medianOf(bareKey) : NaN)}${ms(medianOf(appKey))}`);
}
