// An artifact app in the real window: the app page frames it from the gateway's HTTPS artifact
// origin, whose certificate the local build trusts through the gateway's own test authority, and
// the app calls a tool it was granted through the bridge and shows the answer. With any other
// authority the shell refuses the origin's certificate and the frame never loads.
import assert from "node:assert/strict";
import { cpSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, repoRoot, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, startSignedIn } from "./telemetry-helpers.mjs";

const ARTIFACT_ORIGIN = "https://127.0.0.1:47803";

// Looks the signed-in person up through the granted tool and writes who it found, or the error.
const APP_PAGE = `<!doctype html><html><head><script src="/artifact-bridge/orvia-bridge.js"></script></head>
<body><p id="answer">waiting</p><script>
const answer = document.getElementById("answer");
window.orvia.tools.call("ms_directory_lookup", { query: "Desk Apps" }).then(
  (result) => { answer.textContent = "found: " + result.value.map((person) => person.displayName).join(", "); },
  (error) => { answer.textContent = "error: " + error.message; });
</script></body></html>`;

async function api(token, method, path, body) {
  const response = await fetch(apiOrigin + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const answer = await response.json();
  assert.ok(response.ok, `${method} ${path}: ${response.status} ${JSON.stringify(answer)}`);
  return answer;
}

// Opens the app page signed in and waits until it has put the app's frame in.
async function openApp(app, token, appId) {
  await app.waitForDocument();
  await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
  await app.waitForDocument();
  // The app scheme's URLs have no web origin to build on: the page moves itself.
  await app.script("setTimeout(() => location.assign(arguments[0]), 0); return true;", [`/apps/${appId}`]);
  await app.waitForDocument();
  await until("the app frame", () => app.script("return document.querySelector('iframe') !== null"), {
    timeout: 20_000,
  });
}

// Where the frame's document is and what it says, read inside the frame (found again each time:
// the page reloads once the origin's certificate has been allowed).
async function insideFrame(app) {
  const frame = await app.script("return document.querySelector('iframe')");
  if (!frame) return null;
  await app.request("POST", `/session/${app.sessionId}/frame`, { id: frame });
  try {
    return await app.script(
      "return { href: location.href, answer: document.getElementById('answer')?.textContent ?? null };",
    );
  } finally {
    await app.request("POST", `/session/${app.sessionId}/frame/parent`, {});
  }
}

describe("desktop artifact apps against orvia-gateway", () => {
  let gateway;
  let token;
  let appId;
  const home = tempDir("orvia-e2e-artifact-home-");

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
    // The apps module imports design-library components from the CDN stand-in; the artifact origin
    // serves the bridge script of the browser build.
    cpSync(join(repoRoot, "dist-cdn", "bw-design-library"), join(gateway.cdnDir, "bw-design-library"), { recursive: true });
    cpSync(join(repoRoot, "dist-browser", "artifact-bridge"), join(gateway.browserDir, "artifact-bridge"), { recursive: true });
    token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Desk Apps Tester" }));
    ({ appId } = await api(token, "POST", "/api/apps", {
      name: "Desk lookup",
      files: [{ path: "index.html", encoding: "utf8", content: APP_PAGE }],
      manifest: { tools: ["ms_directory_lookup"] },
    }));
    await api(token, "POST", `/api/apps/${appId}/grants`, { tools: ["ms_directory_lookup"] });
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test("frames the app from the trusted HTTPS origin and the app gets its granted tool's answer", async () => {
    const app = await launch({ env: { HOME: home, ORVIA_HOSTED_APPS_AUTHORITY: gateway.authorityFile } });
    try {
      await openApp(app, token, appId);
      const shown = await until(
        "the tool's answer in the frame",
        async () => {
          const state = await insideFrame(app).catch(() => null);
          return state?.answer && state.answer !== "waiting" ? state : null;
        },
        { timeout: 30_000, every: 500 },
      );
      assert.equal(shown.answer, "found: Desk Apps Tester");
      const { cdnBase } = await api(token, "GET", `/api/apps/${appId}/source`);
      assert.ok(cdnBase.startsWith(`${ARTIFACT_ORIGIN}/apps/${appId}/v1/`), cdnBase);
      assert.ok(shown.href.startsWith(`${cdnBase}index.html`), shown.href);

      // The studio itself may use the same tool; the app's call carries the app's id.
      const appHeader = (request) =>
        Object.entries(request.headers).find(([name]) => name.toLowerCase() === "x-orvia-app")?.[1];
      const calls = (await (await fetch(`${apiOrigin}/__test/requests`)).json()).requests.filter(
        (request) =>
          request.method === "POST" && request.path === "/api/tools/ms_directory_lookup" && appHeader(request) === appId,
      );
      // One call, made once the page was reloaded with the certificate allowed.
      assert.equal(calls.length, 1);
    } finally {
      await app.stop();
    }
  });

  test("refuses the origin's certificate when another authority is configured", async () => {
    const otherAuthority = join(repoRoot, "src/shell/testdata/tls/other-authority.crt");
    const app = await launch({ env: { HOME: home, ORVIA_HOSTED_APPS_AUTHORITY: otherAuthority } });
    try {
      await openApp(app, token, appId);
      await until("the refusal", () => app.driverLog().includes(`refused the certificate of ${ARTIFACT_ORIGIN}`), {
        timeout: 20_000,
      });
      const state = await insideFrame(app);
      assert.equal(state.answer, null);
      assert.ok(!state.href.startsWith(ARTIFACT_ORIGIN), state.href);
    } finally {
      await app.stop();
    }
  });
});
