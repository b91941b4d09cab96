// The desktop build talks only to the gateway and CDN origins its settings embed, so the desktop
// measurement needs orvia-gateway on exactly those loopback ports (the local profile's are the
// desktop end-to-end suite's 47800/47802: never run both at once).
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { tempDir, until } from "../../tests/e2e/desktop/harness.mjs";
import { freePort, stopProcess } from "../../tests/e2e/processes.mjs";

function loopbackPort(origin, label) {
  const url = new URL(origin);
  if (url.hostname !== "127.0.0.1") throw new Error(`${label} ${origin} is not on 127.0.0.1`);
  return Number(url.port);
}

export async function startDesktopGateway({ repoRoot, binary, profile, tokenRate }) {
  const settings = JSON.parse(readFileSync(join(repoRoot, "config", `settings.${profile}.json`), "utf8"));
  const apiPort = loopbackPort(settings.gateway.development, "gateway.development");
  const cdnPort = loopbackPort(settings.cdn.origin, "cdn.origin");
  const api = `http://127.0.0.1:${apiPort}`;
  if (await fetch(`${api}/auth/login`).then(() => true, () => false)) {
    throw new Error(`${api} is already served (a desktop end-to-end run?); the desktop measurement needs it`);
  }
  const workDir = tempDir("orvia-bench-gateway-");
  mkdirSync(join(workDir, "browser"));
  const child = spawn(
    binary,
    [
      "--test-control",
      "--host", "127.0.0.1",
      "--db", join(workDir, "gateway.db"),
      "--port", String(apiPort),
      "--cdn-port", String(cdnPort),
      "--artifact-port", "0",
      "--browser-port", String(await freePort()),
      "--browser-dir", join(workDir, "browser"),
      "--cdn-dir", join(repoRoot, "dist-cdn"),
      ...(tokenRate === undefined ? [] : ["--token-rate", String(tokenRate)]),
    ],
    { stdio: ["ignore", "ignore", "pipe"] },
  );
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const close = async () => {
    await stopProcess(child);
    rmSync(workDir, { recursive: true, force: true });
  };
  try {
    await until(
      "orvia-gateway",
      () => {
        if (child.exitCode !== null) throw new Error(`orvia-gateway exited with ${child.exitCode}`);
        return fetch(`${api}/auth/login`).then(() => true, () => false);
      },
      { timeout: 15_000 },
    );
  } catch (error) {
    await close();
    throw new Error(`${error.message}\n${stderr}`);
  }
  return { api, close };
}
