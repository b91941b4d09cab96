// What the telemetry tests read: the coding agent's folder on disk, the gateway's request log and
// stored enrolments, and the page's notice and settings dialog.
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { until } from "./harness.mjs";
import { apiOrigin } from "./local-gateway.mjs";

export const HOOK_SCRIPT = "orvia-telemetry-hook.mjs";
export const HOOK_CONFIG = "orvia-telemetry.json";

const control = async (method, path, body) => {
  const response = await fetch(apiOrigin + path, {
    method,
    headers: body ? { "Content-Type": "application/json" } : undefined,
    body: body ? JSON.stringify(body) : undefined,
    signal: AbortSignal.timeout(5000),
  });
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
  return response.json();
};

const answers = (port) =>
  new Promise((done) => {
    const socket = connect(port, "127.0.0.1");
    socket.setTimeout(1000, () => socket.destroy(new Error("no answer")));
    socket.once("connect", () => {
      socket.end();
      done(true);
    });
    socket.once("error", () => done(false));
  });

// The gateway's port is fixed, so a gateway another run left there would answer in place of ours
// and vanish mid-test: wait (bounded) until nobody listens before starting our own.
export const awaitFreeGatewayPort = () =>
  until(`${apiOrigin} to be free of another gateway`, async () => !(await answers(Number(new URL(apiOrigin).port))), {
    timeout: 180_000,
    every: 1000,
  });

export const gatewayControl = {
  clearRequests: () => control("DELETE", "/__test/requests"),
  clearFaults: () => control("DELETE", "/__test/faults"),
  fail: (method, path, status) => control("POST", "/__test/faults", { method, path, status }),
  // Every request under /v1/telemetry/, CORS preflights included.
  telemetryRequests: async () =>
    (await control("GET", "/__test/requests")).requests
      .filter((entry) => entry.path.startsWith("/v1/telemetry/"))
      .map(({ method, path, status }) => ({ method, path, status })),
  // The calls themselves, without the preflights the page's cross-origin fetch sends first.
  telemetryCalls: async () =>
    (await gatewayControl.telemetryRequests()).filter((entry) => entry.method !== "OPTIONS"),
  enrollments: async (oid) =>
    (await control("GET", "/__test/telemetry")).enrollments.filter((entry) => entry.oid === oid),
};

// Waits until the person's enrolment reports number `count` and answers them; a timeout names
// the telemetry requests the gateway saw.
export async function awaitEnrollments(oid, count) {
  try {
    return await until(
      `${count} enrolment report(s)`,
      async () => {
        const found = await gatewayControl.enrollments(oid);
        return found.length >= count ? found : null;
      },
      { timeout: 20_000 },
    );
  } catch (error) {
    const seen = await gatewayControl.telemetryRequests().then(JSON.stringify, (cause) => cause.message);
    throw new Error(`${error.message}; telemetry requests: ${seen}`);
  }
}

export function claudeDir(home) {
  return join(home, ".claude");
}

export function writeSettings(home, document) {
  mkdirSync(claudeDir(home), { recursive: true });
  writeFileSync(join(claudeDir(home), "settings.json"), JSON.stringify(document, null, 2));
}

const mode = (path) => statSync(path).mode & 0o777;

// Every file in the agent's folder with its permissions and text; null when the folder is missing.
export function claudeFolder(home) {
  const dir = claudeDir(home);
  if (!existsSync(dir)) return null;
  return Object.fromEntries(
    readdirSync(dir)
      .sort()
      .map((name) => [name, { mode: mode(join(dir, name)), text: readFileSync(join(dir, name), "utf8") }]),
  );
}

// Stores the session token and reloads, so the page starts signed in as on any later launch.
export async function startSignedIn(app, token, extra = {}) {
  await app.script(
    `for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);
     setTimeout(() => location.reload(), 0);
     return true;`,
    [{ orvia_studio_token: token, ...extra }],
  );
}

export const noticeState = `
  const dialog = document.querySelector('dialog[aria-label="Claude Code telemetry"]');
  return dialog ? {
    open: dialog.open,
    title: dialog.querySelector("h2")?.textContent,
    ack: dialog.querySelector(".bw-telemetry-notice-ack")?.textContent,
  } : null;`;

// The desktop settings dialog's telemetry checkbox, marked so a real click can find it.
export const markTelemetryOption = `
  const label = [...document.querySelectorAll("#desktop-settings dialog label")]
    .find((node) => node.textContent === "Contribute Claude Code telemetry");
  const box = label?.querySelector("input[type=checkbox]");
  if (!box || !label.closest("dialog").open) return null;
  box.setAttribute("data-e2e", "telemetry-option");
  return { checked: box.checked };`;
