// Prints the idle memory of the signed-in desktop studio beside Debian's Chromium showing the same
// studio (the browser build) in app mode and beside a bare WebKitGTK page (the engine's own floor),
// measured in the same round: the proportional set size of each whole process tree, a few seconds
// after the page has rendered. Not a test: it asserts nothing.
//   node bench/desktop-shell/signed-in-memory.mjs [rounds]
// Needs the app binary and its build's orvia-gateway (ORVIA_STUDIO_BINARY picks the build), the browser
// build (dist-browser), /usr/bin/chromium, Xvfb, xvfb-run and WebKitWebDriver. The app's gateway takes
// the local profile's fixed ports 127.0.0.1:47800 and :47802; Chromium's gateway takes free ports. The
// bare page needs its binary (ORVIA_BARE_PAGE_BINARY).
import { spawn } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startGateway as startBrowserGateway } from "../../tests/e2e/browser/harness.mjs";
import { launch, sleep, tempDir, until } from "../../tests/e2e/desktop/harness.mjs";
import { stopProcess } from "../../tests/e2e/processes.mjs";
import { startGateway } from "../../tests/e2e/desktop/local-gateway.mjs";
import { measureBarePage } from "./bare-page.mjs";
import { median } from "./median.mjs";
import { descendantWithExe, treeResidentAloneMiB, treePssMiB } from "./processes.mjs";
import { signInProfile } from "./signedInProfile.mjs";

const chatPaintSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "chat-paint.js"), "utf8");
const rounds = Number(process.argv[2] ?? 3);
const idleMs = 5_000;
const chromiumBinary = "/usr/bin/chromium";
const budgetMiB = 300;
const budgetRatio = 0.6;

// The engines' own files among the system's: WebKitGTK's and JavaScriptCore's libraries and helper
// programs, the Mesa driver and LLVM that only the web process loads, and all Chromium ships.
const engineFile = /^\/usr\/lib\/chromium\/|libwebkit2gtk|libjavascriptcoregtk|\/webkit2gtk-4\.1\/|\/dri\/|libLLVM/;
// A system library outside the engines (GTK, GLib, ICU, the C and C++ runtimes...), which a desktop
// session keeps mapped anyway.
const systemLibrary = (path) => /^\/(usr\/)?lib\//.test(path) && !engineFile.test(path);

// The figures of a process tree: alone (each of its pages counted in full), the same without the pages
// of system libraries, and its PSS on this machine as it is.
const treeMemory = (root) => ({
  alone: treeResidentAloneMiB(root),
  ownPages: treeResidentAloneMiB(root, (path) => !systemLibrary(path)),
  pss: treePssMiB(root),
});

async function desktopIdleMemory(profile) {
  const app = await launch(profile);
  try {
    const result = await app.script(`return (${chatPaintSource})(arguments[0]);`, [15_000]);
    if (result.outcome !== "painted") throw new Error(`the chat page was not painted: ${result.outcome}`);
    await sleep(idleMs);
    return treeMemory(app.pid);
  } finally {
    await app.stop();
  }
}

// A headed Chromium on its own Xvfb display, as a user would run the studio in a browser's app window.
async function chromiumIdleMemory(gateway, token) {
  const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const userData = tempDir("orvia-bench-chromium-");
  try {
    const display = await new Promise((resolve, reject) => {
      xvfb.stdout.once("data", (data) => resolve(`:${String(data).trim()}`));
      xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
    });
    const context = await chromium.launchPersistentContext(userData, {
      executablePath: chromiumBinary,
      headless: false,
      viewport: null,
      env: { ...process.env, DISPLAY: display },
      args: [`--app=${gateway.site}/`],
    });
    try {
      await context.addCookies([{ name: "orvia_studio_token", value: token, url: gateway.site }]);
      const page = context.pages()[0] ?? (await context.waitForEvent("page"));
      await page.goto(`${gateway.site}/`);
      await page.getByRole("main").getByRole("textbox").first().waitFor({ timeout: 30_000 });
      await sleep(idleMs);
      const browser = await until("Chromium's browser process", () =>
        descendantWithExe(process.pid, "/usr/lib/chromium/chromium"),
      );
      return treeMemory(browser);
    } finally {
      await context.close();
    }
  } finally {
    await stopProcess(xvfb);
    rmSync(userData, { recursive: true, force: true });
  }
}

const home = tempDir("orvia-bench-home-");
const profile = { env: { HOME: home }, xdg: tempDir("orvia-bench-xdg-") };
const gateway = await startGateway();
const browserGateway = await startBrowserGateway();
const results = [];
try {
  await signInProfile(gateway, profile);
  const oid = await browserGateway.seedPerson({ displayName: "Bench Person" });
  const token = await browserGateway.tokenFor(oid);
  for (let round = 1; round <= rounds; round += 1) {
    results.push({
      round,
      app: await desktopIdleMemory(profile),
      chromium: await chromiumIdleMemory(browserGateway, token),
      bare: await measureBarePage({ idleMs }),
    });
  }
} finally {
  await browserGateway.close();
  await gateway.close();
  rmSync(home, { recursive: true, force: true });
  rmSync(profile.xdg, { recursive: true, force: true });
}

const columns = [
  ["orvia-studio", 14],
  ["Chromium --app", 16],
  ["ratio", 7],
  ["bare page", 11],
  ["| no system libs: studio", 25],
  ["Chromium", 10],
  ["ratio", 7],
  ["| PSS: studio", 14],
  ["Chromium", 10],
];
const row = (label, { app, chromium: browser, bareMiB }) => {
  const cells = [
    app.alone.toFixed(1),
    browser.alone.toFixed(1),
    (app.alone / browser.alone).toFixed(2),
    bareMiB.toFixed(1),
    app.ownPages.toFixed(1),
    browser.ownPages.toFixed(1),
    (app.ownPages / browser.ownPages).toFixed(2),
    app.pss.toFixed(1),
    browser.pss.toFixed(1),
  ];
  console.log(`${label.padEnd(8)}${cells.map((cell, i) => cell.padStart(columns[i][1])).join("")}`);
};
console.log(`${"round".padEnd(8)}${columns.map(([name, width]) => name.padStart(width)).join("")}`);
for (const result of results) row(String(result.round), { ...result, bareMiB: result.bare.aloneMiB });
const medianOf = (tree) =>
  Object.fromEntries(["alone", "ownPages", "pss"].map((kind) => [kind, median(results.map((r) => r[tree][kind]))]));
const medians = { app: medianOf("app"), chromium: medianOf("chromium"), bareMiB: median(results.map((r) => r.bare.aloneMiB)) };
row("median", medians);
console.log(
  `\nbudget: orvia-studio ≤ ${budgetMiB} MiB and ≤ ${budgetRatio} × Chromium, on the figures alone: ${medians.app.alone.toFixed(1)} MiB,` +
    ` ${(medians.app.alone / medians.chromium.alone).toFixed(2)} × (${(budgetRatio * medians.chromium.alone).toFixed(1)} MiB at the median);` +
    ` without system libraries ${(medians.app.ownPages / medians.chromium.ownPages).toFixed(2)} ×.` +
    ` The bare page alone is ${(medians.bareMiB / medians.chromium.alone).toFixed(2)} × Chromium.` +
    `\nMemory of each whole process tree in MiB, ${idleMs / 1000} s after the signed-in chat page rendered (new chat, same person` +
    "\nshape, same gateway build). Alone: every resident page of the tree counted once, in full, as if nothing else ran" +
    "\non the machine. No system libraries: the same without the pages of libraries outside the engines (GTK, GLib," +
    "\nICU, the C and C++ runtimes), as on a desktop whose session keeps them mapped. PSS: as measured, which falls" +
    "\nwhen other programs on this machine map the same files. Chromium: headed on its own Xvfb display, a fresh" +
    "\nprofile, the browser build. Bare page: a static page from a custom scheme in a WebKitGTK window painted as the" +
    "\napp paints (on the CPU without a GPU), 5 s after it loaded.",
);
