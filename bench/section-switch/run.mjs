// Prints how long a warm full-page move between sections takes (navigation start → the destination's
// content painted) in the desktop window and in Debian's Chromium showing the browser build, each
// beside the engine's floor for the same content measured in the same run: a static snapshot of the
// rendered page served the same way. Not a test: it never fails on a figure.
//   ORVIA_BUILD_DIR=build/<dir> node bench/section-switch/run.mjs [rounds] [chromium] [desktop]
// Needs the front-end build (dist-browser, dist-desktop, dist-cdn) and, in ORVIA_BUILD_DIR,
// gateway/orvia-gateway, src/orvia-studio and bench/desktop-shell/orvia-bare-webkit-page;
// xvfb-run and WebKitWebDriver for the desktop.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const buildDir = path.resolve(repoRoot, process.env.ORVIA_BUILD_DIR ?? "build/release");
process.env.ORVIA_BUILD_DIR = buildDir;
process.env.ORVIA_STUDIO_BINARY ??= path.join(buildDir, "src/orvia-studio");
const bareBinary = path.resolve(
  process.env.ORVIA_BARE_PAGE_BINARY ?? path.join(buildDir, "bench/desktop-shell/orvia-bare-webkit-page"),
);
const args = process.argv.slice(2);
const rounds = Number(args.find((arg) => /^\d+$/.test(arg)) ?? 7);
const named = args.filter((arg) => !/^\d+$/.test(arg));
const engines = named.length > 0 ? named : ["desktop", "chromium"];
const budgets = { floor: 2, desktop: 1.5 };

// The harnesses read the build location when they load.
const { startGateway } = await import("../../tests/e2e/browser/harness.mjs");
const { startDesktopGateway } = await import("../chat-stream/desktopGateway.mjs");
const { median } = await import("../desktop-shell/median.mjs");
const { measureChromium } = await import("./chromium.mjs");
const { measureDesktop } = await import("./desktop.mjs");
const { seedReader, THREAD_MESSAGES } = await import("./seed.mjs");

const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const started = Date.now();
const loadAtStart = loadAverage();
const destinations = (threadId) => [`/c/${threadId}`, "/home"];
// The third is the desktop's alone: the chat move drawn by its live render, without the kept snapshot.
const labels = [`chat, ${THREAD_MESSAGES}-message thread`, "home", "chat, live render alone"];
const figures = {};
// Per destination: the painted figures and the marks of each move, and the floor's figures.
const figuresOf = ({ appSamples, floorSamples }) => ({
  app: appSamples.map((moves) => moves.map((move) => move.paintedMs)),
  marks: appSamples.map((moves) =>
    moves.map((move) => ({
      ...move.marks,
      inDomMs: move.inDomMs,
      snapshotPaintedMs: move.snapshotPaintedMs,
      snapshotNextFrameMs: move.snapshotNextFrameMs,
      livePaintedMs: move.livePaintedMs,
    })),
  ),
  floor: floorSamples,
});

if (engines.includes("desktop")) {
  const gateway = await startDesktopGateway({
    repoRoot,
    binary: path.join(buildDir, "gateway/orvia-gateway"),
    profile: process.env.ORVIA_PROFILE || "local",
  });
  try {
    const reader = await seedReader(gateway.api);
    figures.desktop = figuresOf(
      await measureDesktop({ reader, destinations: destinations(reader.threadId), rounds, bareBinary }),
    );
  } finally {
    await gateway.close();
  }
}

if (engines.includes("chromium")) {
  const gateway = await startGateway();
  try {
    const reader = await seedReader(gateway.api);
    figures.chromium = figuresOf(
      await measureChromium({ gateway, reader, destinations: destinations(reader.threadId), rounds }),
    );
  } finally {
    await gateway.close();
  }
}

const ms = (value) => (Number.isFinite(value) ? value.toFixed(0) : "—");
const ratio = (value, reference) => (Number.isFinite(value / reference) ? (value / reference).toFixed(2) : "—");
const columns = [
  ["desktop", 9],
  ["floor", 7],
  ["×floor", 8],
  ["Chromium", 10],
  ["floor", 7],
  ["×floor", 8],
  ["×desktop", 10],
];
console.log(`${"move to".padEnd(28)}${columns.map(([name, width]) => name.padStart(width)).join("")}`);
for (const [index, label] of labels.entries()) {
  const of = (engine, kind) => median(figures[engine]?.[kind][index] ?? []);
  const [desktop, desktopFloor] = [of("desktop", "app"), of("desktop", "floor")];
  const [chromium, chromiumFloor] = [of("chromium", "app"), of("chromium", "floor")];
  const cells = [
    ms(desktop),
    ms(desktopFloor),
    ratio(desktop, desktopFloor),
    ms(chromium),
    ms(chromiumFloor),
    ratio(chromium, chromiumFloor),
    ratio(chromium, desktop),
  ];
  console.log(`${label.padEnd(28)}${cells.map((cell, i) => cell.padStart(columns[i][1])).join("")}`);
}
for (const [engine, { app, floor }] of Object.entries(figures)) {
  for (const [index, label] of labels.slice(0, app.length).entries()) {
    console.log(`  ${engine}, ${label}: app ${app[index].map(ms).join(" ")} | floor ${floor[index].map(ms).join(" ")}`);
  }
}

// Where the chat move's time goes: the medians of the page's own marks, from the navigation start.
const phases = [
  ["kept snapshot in place (desktop)", "orvia:route-snapshot"],
  ["kept snapshot painted (desktop)", "snapshotPaintedMs"],
  ["frame after the snapshot went in (desktop)", "snapshotNextFrameMs"],
  ["root module starts", "orvia:shell-start"],
  ["chat module and its imports evaluated", "orvia:chat-module"],
  ["live transcript in the DOM", "inDomMs"],
  ["live transcript painted", "livePaintedMs"],
];
console.log(`\n${"chat move, phase".padEnd(44)}${"desktop".padStart(10)}${"live alone".padStart(12)}${"Chromium".padStart(10)}`);
for (const [label, mark] of phases) {
  const of = (engine, index = 0) => median(figures[engine]?.marks[index]?.map((marks) => marks[mark]) ?? []);
  console.log(
    `${label.padEnd(44)}${ms(of("desktop")).padStart(10)}${ms(of("desktop", 2)).padStart(12)}${ms(of("chromium")).padStart(10)}`,
  );
}
const fromSnapshot = figures.desktop?.marks[0].filter((marks) => Number.isFinite(marks.snapshotPaintedMs)).length;
if (fromSnapshot !== undefined) console.log(`desktop chat moves first painted from the kept snapshot: ${fromSnapshot} of ${rounds}`);
console.log(
  `\nmedians of ${rounds} warm moves each (ms, navigation start → content painted); floor: a static snapshot of the` +
    "\nsame rendered page (markup and styles, no script) served the same way, navigation start → first contentful paint." +
    `\nbudget: desktop ≤ ${budgets.floor} × its floor; Chromium ≤ ${budgets.desktop} × the desktop.` +
    `\nload average (1, 5, 15 min): ${loadAtStart} at the start, ${loadAverage()} at the end` +
    `\nbenchmark took ${((Date.now() - started) / 1000).toFixed(0)} s`,
);
