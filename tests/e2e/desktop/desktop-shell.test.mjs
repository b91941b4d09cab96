import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { descendantsOf, displayOf, launch, repoRoot, sleep, softwareGl, tempDir, until, xdotool } from "./harness.mjs";

const developmentGateway = "http://127.0.0.1:47800";
const fakeBrowser = join(import.meta.dirname, "fake-browser.mjs");

// The development gateway's origin, played by a small server that streams server-sent events.
function startEventServer() {
  const closedAt = [];
  const server = createServer((request, response) => {
    if (request.url === "/events") {
      response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
      let sent = 0;
      const tick = () => {
        response.write(`data: ${sent}\n\n`);
        sent += 1;
        if (sent === 4) response.end();
        else setTimeout(tick, 250);
      };
      tick();
    } else if (request.url === "/forever") {
      response.writeHead(200, { "Content-Type": "text/event-stream" });
      const timer = setInterval(() => response.write("data: tick\n\n"), 100);
      response.on("close", () => {
        clearInterval(timer);
        closedAt.push(Date.now());
      });
    } else if (request.url === "/echo" && request.method === "POST") {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        response.writeHead(201, { "Content-Type": "application/json", "X-Echo": "yes" });
        response.end(JSON.stringify({ body, auth: request.headers.authorization ?? null }));
      });
    } else {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", (error) =>
      reject(new Error(`cannot serve the development gateway origin ${developmentGateway}: ${error.message}`)),
    );
    server.listen(47800, "127.0.0.1", () => resolve({ server, closedAt }));
  });
}

describe("desktop shell", () => {
  let app;
  let events;
  const home = tempDir("orvia-e2e-home-");
  const browserLog = join(home, "browser.log");
  const opened = () => (existsSync(browserLog) ? readFileSync(browserLog, "utf8").split("\n").filter(Boolean) : []);

  before(async () => {
    events = await startEventServer();
    app = await launch({ env: { HOME: home, BROWSER: fakeBrowser, FAKE_BROWSER_LOG: browserLog } });
    await app.waitForDocument();
  });

  after(async () => {
    await app?.stop();
    events?.server.close();
  });

  test("the root document is served from the app origin under the content policy", async () => {
    assert.equal(await app.url(), "orvia://localhost/index.html");
    const served = await app.script(`
      const response = await fetch("/chat");
      return { status: response.status, type: response.headers.get("content-type"),
               policy: response.headers.get("content-security-policy"),
               root: (await response.text()).includes('id="studio-root"') };`);
    assert.equal(served.status, 200);
    assert.match(served.type, /^text\/html/);
    assert.match(served.policy, /script-src 'self'/);
    assert.ok(served.root, "an unknown route answers with the root document");

    const injected = await app.script(`
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.appendChild(script);
      await new Promise((resolve) => setTimeout(resolve, 200));
      return { ran: window.__inlineRan === true, violations };`);
    assert.equal(injected.ran, false);
    assert.ok(injected.violations.some((d) => d.startsWith("script-src")), JSON.stringify(injected));
  });

  test("the root carries the no-GPU mark exactly when the machine has no GPU render node", async () => {
    assert.equal(await app.script(`return document.documentElement.hasAttribute("data-no-gpu");`), softwareGl());
  });

  test("a screenshot of the freshly loaded window is saved", async () => {
    const png = await app.screenshot();
    assert.deepEqual([...png.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(""), "PNG");
    const folder = join(repoRoot, "test-results", "desktop");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "main-window.png"), png);
  });

  test("telemetry_detect follows the coding agent's directory in HOME", async () => {
    assert.deepEqual(await app.invoke("telemetry_detect"), { ok: true, value: false });
    mkdirSync(join(home, ".claude"));
    assert.deepEqual(await app.invoke("telemetry_detect"), { ok: true, value: true });
  });

  test("telemetry_install without ingestUrl rejects naming the key and writes nothing", async () => {
    mkdirSync(join(home, ".claude"), { recursive: true });
    const before = readdirSync(join(home, ".claude"));
    const answer = await app.invoke("telemetry_install", { token: "secret-token" });
    assert.equal(answer.ok, false);
    assert.equal(typeof answer.error, "string");
    assert.match(answer.error, /ingestUrl/);
    assert.match(answer.error, /telemetry_install/);
    assert.deepEqual(readdirSync(join(home, ".claude")), before);
  });

  test("a misspelt command rejects and the real commands still answer", async () => {
    const misspelt = await app.invoke("telemetry_detetc");
    assert.deepEqual(misspelt, { ok: false, error: "command telemetry_detetc not found" });
    assert.deepEqual(await app.invoke("telemetry_uninstall"), { ok: true, value: null });
    assert.deepEqual(await app.invoke("telemetry_detect"), { ok: true, value: true });
  });

  test("begin_desktop_login resolves with the code the browser brings back", async () => {
    const answer = await app.invoke("begin_desktop_login", { gatewayBaseUrl: developmentGateway });
    assert.deepEqual(answer, { ok: true, value: "abc/def" });
    const signIn = opened().find((url) => url.startsWith(`${developmentGateway}/auth/login?redirect_uri=`));
    assert.ok(signIn, opened().join("\n"));
  });

  test("two sign-ins at once each settle on their own", async () => {
    const answers = await app.script(`
      const login = () => window.__DESKTOP_BRIDGE__.invoke("begin_desktop_login", { gatewayBaseUrl: arguments[0] })
        .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
      return Promise.all([login(), login()]);`, [developmentGateway]);
    assert.deepEqual(answers, [{ ok: true, value: "abc/def" }, { ok: true, value: "abc/def" }]);
    const callbacks = opened()
      .filter((url) => url.startsWith(`${developmentGateway}/auth/login?`))
      .map((url) => new URL(url).searchParams.get("redirect_uri"));
    assert.equal(new Set(callbacks).size, callbacks.length, "each sign-in has its own listener and nonce");
  });

  test("begin_desktop_login refuses a gateway outside the allow-list before any browser runs", async () => {
    const before = opened().length;
    const answer = await app.invoke("begin_desktop_login", { gatewayBaseUrl: "https://evil.example" });
    assert.deepEqual(answer, {
      ok: false,
      error: 'gateway_base_url "https://evil.example" is not an allowed Orvia gateway',
    });
    await sleep(300);
    assert.equal(opened().length, before);
  });

  test("the HTTP client refuses URLs outside its scope", async () => {
    for (const url of ["https://example.com/", "http://127.0.0.1:47801/", "file:///etc/passwd"]) {
      const answer = await app.invoke("http|fetch", { requestId: "r1", url, method: "GET", headers: [], body: null });
      assert.equal(answer.ok, false, url);
      assert.equal(typeof answer.error, "string");
    }
  });

  test("server-sent events reach the page chunk by chunk", async () => {
    const result = await app.script(`
      const started = performance.now();
      const arrivals = [];
      const done = new Promise((resolve) => {
        window.__DESKTOP_BRIDGE__.invoke("http|fetch",
          { requestId: "sse-1", url: arguments[0] + "/events", method: "GET", headers: [], body: null },
          { onMessage: (message) => {
              arrivals.push({ at: performance.now() - started, message });
              if (!("chunk" in message)) resolve();
            } })
          .then((head) => { window.__head = head; }, (error) => resolve(error));
      });
      await done;
      return { head: window.__head, arrivals: arrivals.map(({ at, message }) =>
        ({ at, text: message.chunk ? atob(message.chunk) : null, end: message.end === true })) };`,
      [developmentGateway]);
    assert.equal(result.head.status, 200);
    const contentType = result.head.headers.find(([name]) => name.toLowerCase() === "content-type");
    assert.equal(contentType[1], "text/event-stream");
    const chunks = result.arrivals.filter((a) => a.text !== null);
    assert.equal(chunks.map((a) => a.text).join(""), "data: 0\n\ndata: 1\n\ndata: 2\n\ndata: 3\n\n");
    assert.ok(result.arrivals.at(-1).end);
    // The server spaces its events 250 ms apart; buffered delivery would land them together.
    assert.ok(chunks.length >= 4, JSON.stringify(result.arrivals));
    assert.ok(chunks[0].at < 400, JSON.stringify(result.arrivals));
    assert.ok(chunks.at(-1).at - chunks[0].at >= 600, JSON.stringify(result.arrivals));
  });

  test("a POST carries its body and headers and returns the status and headers", async () => {
    const result = await app.script(`
      const chunks = [];
      const finished = new Promise((resolve) => {
        window.__DESKTOP_BRIDGE__.invoke("http|fetch",
          { requestId: "post-1", url: arguments[0] + "/echo", method: "POST",
            headers: [["Authorization", "Bearer t0k"], ["Content-Type", "text/plain"]],
            body: btoa("hello") },
          { onMessage: (message) => message.chunk ? chunks.push(atob(message.chunk)) : resolve() })
          .then((head) => { window.__postHead = head; });
      });
      await finished;
      return { head: window.__postHead, body: JSON.parse(chunks.join("")) };`,
      [developmentGateway]);
    assert.equal(result.head.status, 201);
    assert.ok(result.head.headers.some(([name, value]) => name.toLowerCase() === "x-echo" && value === "yes"));
    assert.deepEqual(result.body, { body: "hello", auth: "Bearer t0k" });
  });

  test("fetch_cancel stops a running stream", async () => {
    const closedBefore = events.closedAt.length;
    const result = await app.script(`
      const bridge = window.__DESKTOP_BRIDGE__;
      let last = null;
      let chunks = 0;
      const ended = new Promise((resolve) => {
        bridge.invoke("http|fetch",
          { requestId: "forever-1", url: arguments[0] + "/forever", method: "GET", headers: [], body: null },
          { onMessage: (message) => { if (message.chunk) chunks += 1; else { last = message; resolve(); } } });
      });
      while (chunks < 2) await new Promise((r) => setTimeout(r, 20));
      const cancelled = await bridge.invoke("http|fetch_cancel", { requestId: "forever-1" });
      await ended;
      return { cancelled, last };`,
      [developmentGateway]);
    assert.deepEqual(result, { cancelled: true, last: { error: "the request was cancelled" } });
    await until("the server to see the connection close", () => events.closedAt.length > closedBefore, { timeout: 5_000 });
  });

  test("the page reads the version and sets the window theme", async () => {
    assert.deepEqual(await app.invoke("app|version"), { ok: true, value: "0.2.64" });
    const dark = () => app.script(`return matchMedia("(prefers-color-scheme: dark)").matches`);
    // While its stored preference is "system" the root page answers a scheme change by handing the
    // window back to the system theme; an explicit preference keeps it out of the way.
    const prefer = (theme) => app.script(`localStorage.setItem("orvia.theme", arguments[0]); return true;`, [theme]);
    await prefer("dark");
    assert.deepEqual(await app.invoke("window|set_theme", { theme: "dark" }), { ok: true, value: null });
    await until("the dark scheme", async () => (await dark()) === true, { timeout: 3_000 });
    await prefer("light");
    assert.deepEqual(await app.invoke("window|set_theme", { theme: "light" }), { ok: true, value: null });
    await until("the light scheme", async () => (await dark()) === false, { timeout: 3_000 });
    await app.script(`localStorage.removeItem("orvia.theme"); return true;`);
    assert.equal((await app.invoke("window|set_theme", { theme: "blue" })).ok, false);
    assert.deepEqual(await app.invoke("window|set_theme", { theme: null }), { ok: true, value: null });
  });

  test("the opener only opens https URLs", async () => {
    for (const url of ["http://example.com/", "mailto:someone@example.com"]) {
      const answer = await app.invoke("opener|open_url", { url });
      assert.deepEqual(answer, { ok: false, error: "only https:// URLs may be opened" }, url);
    }
    assert.deepEqual(await app.invoke("opener|open_url", { url: "https://example.com/opened" }), { ok: true, value: null });
    await until("the browser to receive the https URL", () => opened().includes("https://example.com/opened"));
    assert.ok(!opened().some((url) => url.startsWith("http://example.com") || url.startsWith("mailto:")));
  });

  test("a target=_blank link opens in the system browser and the view stays put", async () => {
    await app.script(`
      for (const [id, href] of [["blank-https", "https://example.com/from-link"], ["blank-mail", "mailto:x@example.com"]]) {
        const link = document.createElement("a");
        link.id = id; link.href = href; link.target = "_blank"; link.textContent = id;
        link.style.cssText = "position:fixed;left:20px;top:" + (id === "blank-https" ? 20 : 60) + "px;font-size:24px;z-index:99999;background:#fff";
        document.body.appendChild(link);
      }`);
    for (const id of ["blank-https", "blank-mail"]) {
      const element = await app.request("POST", `/session/${app.sessionId}/element`, { using: "css selector", value: `#${id}` });
      const reference = Object.values(element)[0];
      await app.request("POST", `/session/${app.sessionId}/element/${reference}/click`, {});
    }
    await until("the browser to receive the link", () => opened().includes("https://example.com/from-link"));
    await sleep(300);
    assert.equal(await app.url(), "orvia://localhost/index.html");
    assert.ok(!opened().some((url) => url.startsWith("mailto:")));
    const handles = await app.request("GET", `/session/${app.sessionId}/window/handles`);
    assert.equal(handles.length, 1);

    // A plain link without target is the page's own navigation and is left alone.
    const openedBefore = opened().length;
    await app.script(`
      const link = document.createElement("a");
      link.id = "same-window"; link.href = "/agents"; link.textContent = "same window";
      link.style.cssText = "position:fixed;left:20px;top:100px;font-size:24px;z-index:99999;background:#fff";
      document.body.appendChild(link);
      return true;`);
    const element = await app.request("POST", `/session/${app.sessionId}/element`, { using: "css selector", value: "#same-window" });
    await app.request("POST", `/session/${app.sessionId}/element/${Object.values(element)[0]}/click`, {});
    await until("the same-window navigation", async () => (await app.url()) === "orvia://localhost/agents");
    await app.waitForDocument();
    assert.equal(opened().length, openedBefore);
  });

  test("a frame without the bridge script cannot reach native code", async () => {
    const answer = await app.script(`
      const frame = document.createElement("iframe");
      document.body.appendChild(frame);
      const handlers = frame.contentWindow.webkit?.messageHandlers;
      if (!handlers?.orviaBridge) return { reachable: false };
      const reply = await handlers.orviaBridge.postMessage(JSON.stringify({ name: "telemetry_detect", args: {} }));
      return { reachable: true, reply: JSON.parse(reply), bridge: "__DESKTOP_BRIDGE__" in frame.contentWindow };`);
    // WebKit exposes the handler to every frame; the per-launch token is what keeps this one out.
    assert.deepEqual(answer, {
      reachable: true,
      reply: { ok: false, error: "refused: the caller is not the application page" },
      bridge: false,
    });
  });

  test("start_dragging moves the window with the pointer", async () => {
    await app.script(`
      const handle = document.createElement("div");
      handle.id = "drag-handle";
      handle.style.cssText = "position:fixed;left:300px;top:300px;width:120px;height:60px;z-index:99999;background:#c33";
      handle.addEventListener("mousedown", () => window.__DESKTOP_BRIDGE__.invoke("window|start_dragging"));
      document.body.appendChild(handle);
      return true;`);
    const display = displayOf(app.pid);
    const [window] = (await xdotool(display, "search", "--onlyvisible", "--pid", String(app.pid), "--name", "Orvia Studio")).split("\n");
    const position = async () => {
      const geometry = await xdotool(display, "getwindowgeometry", window);
      return /Position: (-?\d+),(-?\d+)/.exec(geometry).slice(1).map(Number);
    };
    const before = await position();
    const box = await app.script(`const r = document.getElementById("drag-handle").getBoundingClientRect(); return [r.x, r.y];`);
    // Into the handle: the web view starts below the menu bar, so aim with the element's own box.
    await xdotool(display, "mousemove", "--window", window, String(box[0] + 60), String(box[1] + 80));
    await xdotool(display, "mousedown", "1");
    await sleep(300);
    for (let step = 1; step <= 10; step += 1) {
      await xdotool(display, "mousemove_relative", "--", "12", "8");
      await sleep(30);
    }
    await xdotool(display, "mouseup", "1");
    const after = await until("the window to move", async () => {
      const now = await position();
      return now[0] !== before[0] || now[1] !== before[1] ? now : null;
    }, { timeout: 3_000 });
    assert.ok(after[0] > before[0] && after[1] > before[1], `${before} -> ${after}`);
  });

  test("Ctrl+comma emits menu:settings to the page", async () => {
    await app.script(`
      window.__menuEvents = [];
      window.__DESKTOP_BRIDGE__.listen("menu:settings", (event) => window.__menuEvents.push(event));`);
    const display = displayOf(app.pid);
    const windows = (await xdotool(display, "search", "--onlyvisible", "--pid", String(app.pid), "--name", "Orvia Studio")).split("\n");
    assert.ok(windows[0], "the main window is found by pid");
    await xdotool(display, "windowfocus", "--sync", windows[0]);
    await xdotool(display, "key", "--clearmodifiers", "ctrl+comma");
    const received = await until("menu:settings", () => app.script("return window.__menuEvents.length ? window.__menuEvents : null"), { timeout: 5_000 });
    assert.deepEqual(received, [{ event: "menu:settings", payload: null }]);

    await xdotool(display, "key", "--clearmodifiers", "ctrl+period");
    await sleep(300);
    assert.equal(await app.script("return window.__menuEvents.length"), 1);
  });
});

describe("desktop shell storage", () => {
  test("localStorage survives a restart", async () => {
    const xdg = tempDir("orvia-e2e-kept-xdg-");
    try {
      const first = await launch({ xdg });
      try {
        await first.waitForDocument();
        await first.script(`localStorage.setItem("orvia.e2e", "kept"); return true;`);
      } finally {
        await first.stop();
      }
      const second = await launch({ xdg });
      try {
        await second.waitForDocument();
        assert.equal(await second.script(`return localStorage.getItem("orvia.e2e")`), "kept");
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(xdg, { recursive: true, force: true });
    }
  });
});

describe("desktop shell relaunch", () => {
  test("process|restart starts a new instance in place of this one", async () => {
    const app = await launch();
    try {
      await app.waitForDocument();
      const helpersBefore = descendantsOf(app.pid);
      assert.ok(helpersBefore.length > 0);
      const answer = await app.invoke("process|restart").catch((error) => ({ lost: error.message }));
      assert.ok(answer.ok === true || "lost" in answer, JSON.stringify(answer));
      // The same process executes the program again, which starts web and network processes of its own.
      await until(
        "the relaunched instance",
        () => descendantsOf(app.pid).some((pid) => !helpersBefore.includes(pid)),
        { timeout: 15_000 },
      );
    } finally {
      await app.stop();
    }
  });
});
