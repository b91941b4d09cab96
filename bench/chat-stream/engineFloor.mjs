// The desktop window's reference: a bare WebKitGTK page (the desktop-shell benchmark's program) under
// Xvfb streaming the same stamped tokens on the same schedule, measured by the same probe. The program
// paints the way the app does: on the CPU, uncomposited, when GL would be Mesa's software rasteriser.
import { spawn } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { tempDir, until } from "../../tests/e2e/desktop/harness.mjs";
import { sampleCpuTime } from "./cpuTime.mjs";
import { webProcesses } from "./memory.mjs";
import { STREAM_TIMEOUT_MS } from "./timing.mjs";

const here = dirname(fileURLToPath(import.meta.url));

export async function measureEngineFloor({ buildDir, chunks, tokenRate }) {
  const binary = resolve(process.env.ORVIA_BARE_PAGE_BINARY ?? join(buildDir, "bench/desktop-shell/orvia-bare-webkit-page"));
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build the benchmarks (ORVIA_BARE_PAGE_BINARY picks it)`);
  const work = tempDir("orvia-bench-floor-");
  const script = join(work, "measure.js");
  writeFileSync(
    script,
    readFileSync(join(here, "engine-floor.js"), "utf8")
      .replace("__PROBE__", readFileSync(join(here, "probe.js"), "utf8"))
      .replace("__CHUNKS__", String(chunks))
      .replace("__RATE__", String(tokenRate)),
  );
  writeFileSync(join(work, "asset.js"), "");
  const env = { ...process.env, XDG_CACHE_HOME: work, XDG_DATA_HOME: work };
  const runner = spawn(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1400x1000x24", binary, join(here, "engine-floor.html"), join(work, "asset.js"), script],
    { detached: true, stdio: ["ignore", "pipe", "inherit"], env },
  );
  try {
    let output = "";
    runner.stdout.on("data", (chunk) => (output += chunk));
    const running = () => {
      const found = webProcesses(runner.pid);
      return found.length > 0 ? found : null;
    };
    const web = await until("the bare page's web process", running, { timeout: STREAM_TIMEOUT_MS, every: 20 });
    const cpu = sampleCpuTime(web);
    const line = await until("the bare page's stream", () => output.split("\n").find((l) => l.startsWith("{")), {
      timeout: STREAM_TIMEOUT_MS,
    });
    const results = JSON.parse(line);
    return { ...results, cpuMs: cpu.stop(results.span.from, results.span.to) };
  } finally {
    process.kill(-runner.pid, "SIGKILL");
    rmSync(work, { recursive: true, force: true });
  }
}
