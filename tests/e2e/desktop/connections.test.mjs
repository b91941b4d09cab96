// Connect clicks in the real window. An https connect page (a gateway behind a TLS front) goes to the
// system browser stand-in without a return address while the window stays on the page; the local
// gateway's plain-http page, which the opener refuses, opens in the window and comes back to the app.
import assert from "node:assert/strict";
import { cpSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { browserStandIn, launch, repoRoot, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, startSignedIn } from "./telemetry-helpers.mjs";

const CONNECT_ORIGIN = "https://gateway.orvia.example";

const pageState = `
  return {
    href: location.href,
    panel: document.querySelector('[role="dialog"] h2')?.textContent ?? null,
    status: document.querySelector('[role="dialog"] .conn-status-text')?.textContent ?? null,
    tiles: document.querySelectorAll(".conn-tile").length,
    allow: document.querySelector('button[value="allow"]') !== null,
  };`;
const state = (app) => app.script(pageState).catch(() => ({}));

function withGateway(extraArgs, body) {
  let gateway;
  const home = tempDir("orvia-e2e-connections-home-");
  const browser = browserStandIn(home);
  const { opened } = browser;

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway({ extraArgs });
    // The page's tiles come from the design library on the CDN stand-in.
    cpSync(join(repoRoot, "dist-cdn", "bw-design-library"), join(gateway.cdnDir, "bw-design-library"), { recursive: true });
  });
  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  // A signed-in window on /connections with the Jira panel open; `run` gets it, then it is stopped.
  const withJiraPanel = async (displayName, run) => {
    const app = await launch({ env: { HOME: home, ...browser.env } });
    try {
      const token = await gateway.tokenFor(await gateway.seedPerson({ displayName }));
      await app.waitForDocument();
      await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
      await app.waitForDocument();
      await app.script("history.pushState({}, '', '/connections'); location.reload(); return true;");
      await app.waitForDocument();
      await until("the connection tiles", async () => (await state(app)).tiles > 0, { timeout: 20_000 });
      await app.click('.conn-tile[data-provider="jira"]');
      await until("the Jira panel", async () => (await state(app)).panel === "Jira");
      await run(app);
    } finally {
      await app.stop();
    }
  };
  body({ withJiraPanel, opened });
}

describe("desktop connect behind an https gateway", () => {
  withGateway(["--connect-origin", CONNECT_ORIGIN], ({ withJiraPanel, opened }) => {
    test("a connect click opens the system browser and the window stays on the page", () =>
      withJiraPanel("Desk Connections Tester", async (app) => {
        await app.click(".conn-panel .conn-connect");
        const urls = await until("the system browser stand-in", () => (opened().length > 0 ? opened() : null));
        assert.equal(urls.length, 1, urls.join("\n"));
        const url = new URL(urls[0]);
        assert.equal(url.origin + url.pathname, CONNECT_ORIGIN + "/connect/jira");
        assert.ok(url.searchParams.get("ticket"));
        assert.equal(url.searchParams.has("return_to"), false);
        const after = await state(app);
        assert.deepEqual([after.href, after.panel], ["orvia://localhost/connections", "Jira"]);
      }));
  });
});

describe("desktop connect against the plain-http local gateway", () => {
  withGateway([], ({ withJiraPanel, opened }) => {
    test("the connect page opens in the window and comes back to the app with the status changed", () =>
      withJiraPanel("Desk Local Tester", async (app) => {
        assert.equal((await state(app)).status, "Sign-in expired");
        await app.click(".conn-panel .conn-connect");
        await until("the connect page", async () => (await state(app)).allow, { timeout: 20_000 });
        const page = new URL(await app.url());
        assert.equal(page.origin + page.pathname, apiOrigin + "/connect/jira");
        assert.equal(page.searchParams.get("return_to"), "orvia://localhost/connections");
        await app.click('button[value="allow"]');
        await until("the connections page again", async () => (await state(app)).tiles > 0, { timeout: 20_000 });
        await app.click('.conn-tile[data-provider="jira"]');
        await until("Jira connected", async () => (await state(app)).status === "Connected");
        assert.equal((await state(app)).href, "orvia://localhost/connections");
        assert.deepEqual(opened(), []);
      }));
  });
});
