// The reference of the desktop-shell benchmarks: a bare WebKitGTK window under Xvfb, showing a static
// page from a custom scheme and running measure.js once it has loaded.
import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, repoRoot, sleep, tempDir, until } from "../../tests/e2e/desktop/harness.mjs";
import { descendantWithExe, startedAtEpochMs, treePssMiB, treeResidentAloneMiB } from "./processes.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const bareBinary = resolve(
  process.env.ORVIA_BARE_PAGE_BINARY ?? join(repoRoot, "build/shell-release/bench/desktop-shell/orvia-bare-webkit-page"),
);
const asset = join(repoRoot, "dist-desktop/sdk/main.js");

// measure.js's figures, the process start → first contentful paint, and the tree's PSS and resident
// memory alone (processes.mjs) after `idleMs`.
export async function measureBarePage({ idleMs }) {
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
    const startedAt = startedAtEpochMs(pid);
    await sleep(idleMs);
    return {
      ...figures,
      startToNavigation: figures.navigationStartEpochMs - startedAt,
      startToPaint: figures.firstContentfulPaintEpochMs - startedAt,
      pssMiB: treePssMiB(pid),
      aloneMiB: treeResidentAloneMiB(pid),
    };
  } finally {
    process.kill(-runner.pid, "SIGKILL");
    rmSync(xdg, { recursive: true, force: true });
  }
}

// The same page started by WebKitWebDriver with automation on, as the app is in the benchmarks:
// process start → navigation start and → first contentful paint.
export async function measureAutomatedBarePage() {
  const home = tempDir("orvia-bench-home-");
  const page = await launch({
    env: { HOME: home },
    binary: bareBinary,
    args: ["--automation", join(here, "bare-page.html"), asset, join(here, "measure.js")],
    name: "orvia-bare-webkit-page",
  });
  try {
    const { navigationStartEpochMs, paintEpochMs } = await until("the bare page's first paint", () =>
      page.script(`const paint = performance.getEntriesByName("first-contentful-paint")[0];
        return paint && {
          navigationStartEpochMs: performance.timeOrigin,
          paintEpochMs: performance.timeOrigin + paint.startTime,
        };`),
    );
    const startedAt = startedAtEpochMs(page.pid);
    return { startToNavigation: navigationStartEpochMs - startedAt, startToPaint: paintEpochMs - startedAt };
  } finally {
    await page.stop();
    rmSync(home, { recursive: true, force: true });
  }
}
