// Starts the real orvia-studio window under Xvfb and drives it through WebKitWebDriver's W3C
// endpoints with plain fetch. Every wait is bounded; the session is always deleted and the app
// killed by pid, because killing the driver alone leaves the app running.
import { spawn, execFile } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { freePort } from "../processes.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");
export const appBinary = resolve(
  process.env.ORVIA_STUDIO_BINARY ?? join(repoRoot, "build/shell-release/src/orvia-studio"),
);
export const browserName = "orvia-studio";
const run = promisify(execFile);

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The app's own rule: GL would be Mesa's software rasteriser (no GPU render node, or forced).
export const softwareGl = () =>
  process.env.LIBGL_ALWAYS_SOFTWARE !== undefined ||
  !existsSync("/dev/dri") ||
  !readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));

export async function until(what, probe, { timeout = 10_000, every = 100 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

export function tempDir(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

/**
 * The system browser stand-in (`fake-browser.mjs`) logging into `dir`: the environment that makes the
 * app open URLs with it, and the URLs it was asked to open so far.
 */
export function browserStandIn(dir) {
  const log = join(dir, "browser.log");
  return {
    env: { BROWSER: join(here, "fake-browser.mjs"), FAKE_BROWSER_LOG: log },
    opened: () => (existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : []),
  };
}

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return 0;
  }
}

function executable(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return "";
  }
}

function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat[stat.lastIndexOf(")") + 2] !== "Z";
  } catch {
    return false;
  }
}

export function descendantsOf(ancestor) {
  return readdirSync("/proc")
    .map(Number)
    .filter((pid) => pid && pid !== ancestor && descendsFrom(pid, ancestor));
}

function descendsFrom(pid, ancestor) {
  for (let current = pid, hops = 0; current > 1 && hops < 16; hops += 1) {
    if (current === ancestor) return true;
    current = parentOf(current);
  }
  return false;
}

// The app process the driver launched: our binary, below the xvfb-run process tree.
export function findAppPid(ancestor, binary = appBinary) {
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!pid) continue;
    if (executable(pid) === binary && descendsFrom(pid, ancestor)) return pid;
  }
  return 0;
}

// The X display (and its credentials) that a process draws on.
export function displayOf(pid) {
  const environ = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
  const value = (name) => environ.find((line) => line.startsWith(`${name}=`))?.slice(name.length + 1);
  return { DISPLAY: value("DISPLAY"), XAUTHORITY: value("XAUTHORITY") };
}

export async function xdotool(display, ...args) {
  const { stdout } = await run("xdotool", args, { env: { ...process.env, ...display }, timeout: 10_000 });
  return stdout.trim();
}

function killTree(pid) {
  try {
    process.kill(-pid, "SIGKILL");
  } catch {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

// One app launch: a driver under xvfb-run, a session, and the app's pid.
// `xdg` keeps the XDG data and cache folders of an earlier launch; the caller then removes it.
// `binary` launches another copy of the program (one an update may replace) or, with `args` and
// `name` (the browser name the session asks for), the benchmarks' bare reference window.
// `pageLoadStrategy` is the session's (the driver's default, "normal", waits for each load).
export async function launch({
  env = {},
  xdg: keptXdg,
  binary = appBinary,
  args = ["--automation"],
  name = browserName,
  pageLoadStrategy,
} = {}) {
  const port = await freePort();
  const home = env.HOME ?? tempDir("orvia-e2e-home-");
  const xdg = keptXdg ?? tempDir("orvia-e2e-xdg-");
  const driver = spawn("xvfb-run", ["-a", "-s", "-screen 0 1400x1000x24", "WebKitWebDriver", `--port=${port}`], {
    detached: true,
    stdio: ["ignore", "ignore", "pipe"],
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(xdg, "data"),
      XDG_CACHE_HOME: join(xdg, "cache"),
      XDG_CONFIG_HOME: join(xdg, "config"),
      ...env,
    },
  });
  let driverLog = "";
  driver.stderr.on("data", (chunk) => (driverLog += chunk));
  const base = `http://127.0.0.1:${port}`;

  const request = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: body ? { "Content-Type": "application/json" } : undefined,
      body: body ? JSON.stringify(body) : undefined,
      signal: AbortSignal.timeout(30_000),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(answer.value)}`);
    }
    return answer.value;
  };

  const app = { home, driverPid: driver.pid, pid: 0, sessionId: null };
  const stop = async () => {
    // The app and its web and network processes share the driver's process group. The app and the
    // network process (which writes web storage) get time to quit by themselves before the group is
    // killed; the web process lingers after its app and is simply killed.
    const family = app.pid ? [app.pid, ...descendantsOf(app.pid)] : [];
    const writers = family.filter((pid) => !executable(pid).endsWith("WebKitWebProcess"));
    if (app.sessionId) {
      await request("DELETE", `/session/${app.sessionId}`).catch(() => {});
      app.sessionId = null;
    }
    await until("the app to exit", () => !writers.some(running), { timeout: 5_000 }).catch(() => {});
    for (const pid of family) killTree(pid);
    killTree(driver.pid);
    if (!keptXdg) rmSync(xdg, { recursive: true, force: true });
  };

  try {
    await until("the driver", () => fetch(`${base}/status`).then((r) => r.ok, () => false), { timeout: 15_000 });
    const session = await request("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          browserName: name,
          ...(pageLoadStrategy ? { pageLoadStrategy } : {}),
          "webkitgtk:browserOptions": { binary, args },
        },
      },
    });
    app.sessionId = session.sessionId;
    app.pid = await until("the app process", () => findAppPid(driver.pid, binary), { timeout: 5_000 });
  } catch (error) {
    await stop();
    throw new Error(`${error.message}\n${driverLog}`);
  }

  const path = (suffix) => `/session/${app.sessionId}${suffix}`;
  return Object.assign(app, {
    stop,
    driverLog: () => driverLog,
    request,
    // Runs `body` as an async function in the page and returns its value.
    script: (body, args = []) => request("POST", path("/execute/sync"), { script: body, args }),
    // Calls the bridge; resolves {ok, value} or {ok: false, error} without throwing.
    invoke: (name, args = {}) =>
      request("POST", path("/execute/sync"), {
        script: `return window.__DESKTOP_BRIDGE__.invoke(arguments[0], arguments[1]).then(
          (value) => ({ ok: true, value }), (error) => ({ ok: false, error }));`,
        args: [name, args],
      }),
    url: () => request("GET", path("/url")),
    // A real pointer click on the first element matching the CSS selector, retried while something
    // (a fading splash, an opening dialog) still covers it.
    click: (selector) =>
      until(`a click on ${selector}`, async () => {
        const found = await request("POST", path("/element"), { using: "css selector", value: selector });
        return request("POST", path(`/element/${Object.values(found)[0]}/click`), {}).then(
          () => true,
          (error) => {
            if (/element click intercepted|not interactable/.test(error.message)) return false;
            throw error;
          },
        );
      }),
    navigate: (url) => request("POST", path("/url"), { url }),
    screenshot: async () => Buffer.from(await request("GET", path("/screenshot")), "base64"),
    waitForDocument: () =>
      until("the document", async () => {
        const state = await request("POST", path("/execute/sync"), {
          script: "return document.readyState",
          args: [],
        });
        return state === "complete";
      }),
  });
}
