// Starts orvia-gateway on free loopback ports serving a copy of the browser build, and Debian's Chromium
// with a fresh profile. Everything started here is stopped by the returned close functions.
import { spawn } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { stopProcess } from "../processes.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const CHROMIUM = "/usr/bin/chromium";
const START_TIMEOUT_MS = 15000;

// What the gateway prints once its four ports listen.
const LISTENING = /orvia-gateway on http:\/\/127\.0\.0\.1:(\d+) \(browser build :(\d+), CDN :(\d+), artifacts https :(\d+)\)/;

/**
 * The ports a starting gateway names once it listens; fails, with what it printed, if it exits or stays
 * silent first. Its output is read to the end either way, so a full pipe never blocks it.
 */
function listeningPorts(child) {
  return new Promise((resolve, reject) => {
    let output = "";
    let settled = false;
    const settle = (error, ports) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      child.off("exit", exited);
      if (error) reject(new Error(`${error.message}\n${output}`));
      else resolve(ports);
    };
    const timer = setTimeout(() => settle(new Error(`orvia-gateway did not listen within ${START_TIMEOUT_MS} ms`)), START_TIMEOUT_MS);
    const exited = (code) => settle(new Error(`orvia-gateway exited with ${code}`));
    child.once("exit", exited);
    const read = (chunk) => {
      if (settled) return;
      output += chunk;
      const named = LISTENING.exec(output);
      if (named) settle(null, named.slice(1).map(Number));
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
  });
}

async function waitForHttp(url, child) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`orvia-gateway exited with ${child.exitCode}`);
    try {
      await fetch(url, { signal: AbortSignal.timeout(1000) });
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`orvia-gateway did not answer ${url} within ${START_TIMEOUT_MS} ms`);
}

/** `tokenRate` paces the scripted assistant (chunks per second; the gateway's default when absent). */
export async function startGateway({ tokenRate } = {}) {
  const buildDir = path.resolve(repoRoot, process.env.ORVIA_BUILD_DIR ?? "build/release");
  const binary = path.join(buildDir, "gateway", "orvia-gateway");
  const distBrowser = path.join(repoRoot, "dist-browser");
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build orvia-gateway (ORVIA_BUILD_DIR picks the build)`);
  if (!existsSync(path.join(distBrowser, "index.html"))) throw new Error("dist-browser is missing: run npm run build");

  const workDir = mkdtempSync(path.join(tmpdir(), "orvia-e2e-"));
  const browserDir = path.join(workDir, "browser");
  cpSync(distBrowser, browserDir, { recursive: true });

  // The gateway picks its own free ports and names them when it listens: ports chosen here and freed
  // before it binds could be taken meanwhile by another test file starting its own gateway. A restart
  // after a crash asks for the same ports again, so the page keeps its origins.
  const ports = { api: 0, browser: 0, cdn: 0, artifacts: 0 };
  const args = () => [
    "--test-control",
    "--db", path.join(workDir, "gateway.db"),
    "--port", String(ports.api),
    "--browser-port", String(ports.browser),
    "--cdn-port", String(ports.cdn),
    "--artifact-port", String(ports.artifacts),
    "--browser-dir", browserDir,
    "--cdn-dir", path.join(repoRoot, "dist-cdn"),
    ...(tokenRate === undefined ? [] : ["--token-rate", String(tokenRate)]),
  ];
  let child;
  async function spawnGateway() {
    child = spawn(binary, args(), { stdio: ["ignore", "pipe", "pipe"] });
    try {
      const [api, browser, cdn, artifacts] = await listeningPorts(child);
      Object.assign(ports, { api, browser, cdn, artifacts });
      await waitForHttp(`http://127.0.0.1:${ports.api}/auth/login`, child);
    } catch (error) {
      child.kill("SIGKILL");
      throw error;
    }
  }
  await spawnGateway();

  const api = `http://127.0.0.1:${ports.api}`;
  const cdn = `http://127.0.0.1:${ports.cdn}`;
  // The build names the default ports of the local profile; this copy points at the ports in use.
  const settings = JSON.parse(readFileSync(path.join(repoRoot, "config", "settings.local.json"), "utf8"));
  const runtimeConfig = { gatewayBaseUrl: api, positivityHelpUrl: settings.positivityHelpUrl };
  writeFileSync(path.join(browserDir, "config.js"), `window.__STUDIO_CONFIG__ = ${JSON.stringify(runtimeConfig)};\n`);
  const documentPath = path.join(browserDir, "index.html");
  writeFileSync(documentPath, readFileSync(documentPath, "utf8").replaceAll(settings.cdn.origin.replace(/\/+$/, ""), cdn));

  return {
    api,
    cdn,
    runtimeConfig,
    site: `http://127.0.0.1:${ports.browser}`,
    /** The HTTPS artifact origin, and the key hash a browser is told to trust for it. */
    artifacts: `https://127.0.0.1:${ports.artifacts}`,
    artifactSpki: spkiHash(path.join(workDir, "artifact-origin.crt")),
    browserDir,
    /** Calls a test-control route (`/__test/...`) and answers its JSON; anything but 200 throws. */
    async control(method, route, body) {
      const response = await fetch(api + route, {
        method,
        headers: body ? { "Content-Type": "application/json" } : {},
        body: body ? JSON.stringify(body) : undefined,
      });
      if (response.status !== 200) throw new Error(`${method} ${route}: ${response.status}`);
      return response.json();
    },
    async seedPerson(person) {
      const response = await fetch(`${api}/__test/seed`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ people: [person] }),
      });
      if (!response.ok) throw new Error(`seed: ${response.status}`);
      return (await response.json()).people[0];
    },
    async tokenFor(oid, ttlSeconds) {
      const response = await fetch(`${api}/__test/token`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(ttlSeconds === undefined ? { oid } : { oid, ttlSeconds }),
      });
      if (!response.ok) throw new Error(`token for ${oid}: ${response.status}`);
      return (await response.json()).token;
    },
    /** Kills the gateway without warning (nothing flushed, nothing saved) and starts it again on the same database. */
    async crashAndRestart() {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGKILL");
      await exited;
      await spawnGateway();
    },
    async close() {
      await stopProcess(child);
      rmSync(workDir, { recursive: true, force: true });
    },
  };
}

// Chromium's certificate allow-list names a server key by the SHA-256 of its SubjectPublicKeyInfo.
function spkiHash(certificateFile) {
  const key = new X509Certificate(readFileSync(certificateFile)).publicKey.export({ type: "spki", format: "der" });
  return createHash("sha256").update(key).digest("base64");
}

/** `trustedSpki` lets the browser accept the gateway's artifact origin (and nothing else) without a public authority. */
export async function launchBrowser({ trustedSpki } = {}) {
  const profileDir = mkdtempSync(path.join(tmpdir(), "orvia-chromium-"));
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    timeout: START_TIMEOUT_MS,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...(trustedSpki ? [`--ignore-certificate-errors-spki-list=${trustedSpki}`] : []),
    ],
  });
  context.setDefaultTimeout(10000);
  return {
    context,
    async close() {
      await context.close();
      rmSync(profileDir, { recursive: true, force: true });
    },
  };
}

/** Hands the context the gateway's session cookie, so every page it opens on `site` is signed in. */
export function addSessionCookie(context, site, token) {
  return context.addCookies([{ name: "orvia_studio_token", value: token, url: site }]);
}

/** Calls a gateway route as the holder of `bearer` and answers its JSON; a refusal throws, naming the route and the answer. */
export async function callGateway(gateway, bearer, method, route, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: { Authorization: `Bearer ${bearer}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${JSON.stringify(answer)}`);
  return answer;
}

/** A gateway and a browser signed in as a newly seeded person; on a failed start both are stopped again. */
export async function startSignedIn(displayName) {
  const gateway = await startGateway();
  let browser;
  try {
    browser = await launchBrowser({ trustedSpki: gateway.artifactSpki });
    const oid = await gateway.seedPerson({ displayName });
    const token = await gateway.tokenFor(oid);
    await addSessionCookie(browser.context, gateway.site, token);
    return { gateway, browser, token };
  } catch (error) {
    await browser?.close();
    await gateway.close();
    throw error;
  }
}

/** Answers `url` on the page as a local dev server would: a module that mounts one line reading `text`. */
export function serveLocalModule(page, url, text) {
  const body = `
export async function bootstrap() {}
export async function mount() {
  const line = document.createElement("p");
  line.className = "local-build";
  line.textContent = ${JSON.stringify(text)};
  document.getElementById("studio-root").append(line);
}
export async function unmount() { document.getElementById("studio-root").replaceChildren(); }
`;
  return page.route(url, (route) =>
    route.fulfill({
      status: 200,
      contentType: "text/javascript",
      headers: { "Access-Control-Allow-Origin": "*" },
      body,
    }),
  );
}
