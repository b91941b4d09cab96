// An agent run in the real window: the agents route opens, a run starts from the agent's page and is
// followed to its end, every agents call made by the desktop HTTP client rather than the web view.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { launch, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, gatewayControl, startSignedIn } from "./telemetry-helpers.mjs";

const RUN_TIMEOUT_MS = 30_000;

async function createAgent(token, fields) {
  const response = await fetch(`${apiOrigin}/chat/agents`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(fields),
  });
  assert.equal(response.status, 201, await response.clone().text());
  return (await response.json()).agent;
}

const pageState = `
  return {
    path: location.pathname,
    heading: document.querySelector(".agt-home h1")?.textContent ?? null,
    status: [...document.querySelectorAll('.agt-run-panel [role="status"]')].map((node) => node.textContent),
    runLog: document.querySelector(".agt-run-links a")?.getAttribute("href") ?? null,
  };`;

describe("desktop agents against orvia-gateway", () => {
  let gateway;
  const home = tempDir("orvia-e2e-agents-home-");

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test("opens an agent on the agents route and follows its run to the end", async () => {
    const token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Desk Agents Tester" }));
    const agent = await createAgent(token, {
      name: "Desk digest",
      status: "published",
      approvalMode: "ask",
      toolScope: { mode: "none" },
      inputSchema: null,
    });
    const app = await launch({ env: { HOME: home } });
    try {
      await app.waitForDocument();
      await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
      await app.waitForDocument();
      // The app scheme's URLs have no web origin to build on: the page moves itself.
      await app.script("setTimeout(() => location.assign(arguments[0]), 0); return true;", [`/agents/${agent.id}`]);
      await app.waitForDocument();
      await until("the agent's page", async () => (await app.script(pageState)).heading === "Desk digest", { timeout: 20_000 });
      await gatewayControl.clearRequests();
      await app.click(".agt-run-panel button[type=submit]");
      const done = await until("the run's end", async () => {
        const state = await app.script(pageState);
        return state.status.includes("Run finished.") ? state : null;
      }, { timeout: RUN_TIMEOUT_MS });
      assert.match(done.runLog, new RegExp(`^/agents/${agent.id}\\?tab=runs&run=`));

      const calls = (await (await fetch(`${apiOrigin}/__test/requests`)).json()).requests.filter(
        (request) => request.path.startsWith("/chat/agent"),
      );
      assert.ok(calls.some((request) => request.method === "POST" && request.path === `/chat/agents/${agent.id}/run`));
      assert.ok(calls.some((request) => request.method === "GET" && request.path.startsWith("/chat/agent-runs/")));
      // The web view would send its Origin and preflight each call; the native client does neither.
      const fromWebView = (request) =>
        request.method === "OPTIONS" || Object.keys(request.headers).some((name) => name.toLowerCase() === "origin");
      assert.deepEqual(calls.filter(fromWebView), []);
    } finally {
      await app.stop();
    }
  });
});
