// Starts a real orvia-gateway on the local profile's fixed loopback ports (the origins the desktop
// build embeds: API 47800, CDN stand-in 47802, HTTPS artifact and document origin 47803) with a
// temporary database and CDN folder, and stops it again. The gateway comes from the same build as
// the app binary unless ORVIA_GATEWAY_BINARY says.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { dirname, join, resolve } from "node:path";
import { freePort, stopProcess } from "../processes.mjs";
import { appBinary, sleep, tempDir } from "./harness.mjs";

export const apiOrigin = "http://127.0.0.1:47800";
export const cdnOrigin = "http://127.0.0.1:47802";
export const artifactOrigin = "https://127.0.0.1:47803";
export const buildDir = resolve(dirname(appBinary), "..");
const gatewayBinary = resolve(process.env.ORVIA_GATEWAY_BINARY ?? join(buildDir, "gateway/orvia-gateway"));

// The local profile's gateway ports are fixed, so another run's gateway may still hold them: wait until
// a plain listener can take them rather than failing the suite at once.
function portFree(port) {
  return new Promise((done) => {
    const server = createServer();
    server.once("error", () => done(false));
    server.listen({ port, host: "127.0.0.1", exclusive: true }, () => server.close(() => done(true)));
  });
}

// The one gateway process this test owns: resolves once it listens, or with its exit status and
// output when it could not start (another process holding the fixed ports, for example).
function spawnGateway(workDir, cdnDir, browserPort, extraArgs) {
  const child = spawn(
    gatewayBinary,
    [
      "--test-control",
      "--db", join(workDir, "gateway.db"),
      "--port", "47800",
      "--cdn-port", "47802",
      "--artifact-port", "47803",
      "--browser-port", String(browserPort),
      "--cdn-dir", cdnDir,
      "--browser-dir", join(workDir, "browser"),
      ...extraArgs,
    ],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  return new Promise((settle) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      settle({ child: null, output: `${output}\nno listening line within 15 s` });
    }, 15_000);
    const read = (chunk) => {
      output += chunk;
      if (output.includes("orvia-gateway on http://127.0.0.1:47800")) {
        clearTimeout(timer);
        settle({ child, output });
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code) => {
      clearTimeout(timer);
      settle({ child: null, output: `${output}\nexited with ${code}` });
    });
  });
}

/** `extraArgs` are further gateway options, such as `--connect-origin`. */
export async function startGateway({ extraArgs = [] } = {}) {
  if (!existsSync(gatewayBinary)) throw new Error(`${gatewayBinary} is missing: build orvia-gateway`);
  const workDir = tempDir("orvia-e2e-gateway-");
  const cdnDir = join(workDir, "cdn");
  mkdirSync(cdnDir);
  mkdirSync(join(workDir, "browser"));

  // The ports are fixed by the embedded settings; wait a bounded time while another run holds them.
  const deadline = Date.now() + 120_000;
  let started;
  for (;;) {
    const free = (await portFree(47800)) && (await portFree(47802)) && (await portFree(47803));
    started = free ? await spawnGateway(workDir, cdnDir, await freePort(), extraArgs) : { child: null, output: "ports in use" };
    if (started.child || Date.now() > deadline) break;
    await sleep(1000);
  }
  const { child } = started;
  if (!child) {
    rmSync(workDir, { recursive: true, force: true });
    throw new Error(`orvia-gateway did not start on 127.0.0.1:47800, :47802 and :47803\n${started.output}`);
  }

  const close = async () => {
    await stopProcess(child);
    rmSync(workDir, { recursive: true, force: true });
  };

  const post = async (path, body) => {
    const response = await fetch(apiOrigin + path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
    return response.json();
  };

  return {
    cdnDir,
    // Served as the browser build; the artifact origin takes its bridge script from here too.
    browserDir: join(workDir, "browser"),
    // The test authority of the HTTPS artifact origin (default port 47803), made beside the database.
    authorityFile: join(workDir, "artifact-ca.crt"),
    close,
    // Answers the new person's oid.
    seedPerson: async (person) => (await post("/__test/seed", { people: [person] })).people[0],
    tokenFor: async (oid) => (await post("/__test/token", { oid })).token,
    profile: async (token) => {
      const response = await fetch(`${apiOrigin}/api/me`, { headers: { Authorization: `Bearer ${token}` } });
      return { status: response.status, body: response.ok ? await response.json() : null };
    },
  };
}
