// A connect click in the real window: the https connect page goes to the system browser stand-in,
// without a return address, and the window stays on the connections page.
import assert from "node:assert/strict";
import { cpSync, existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, repoRoot, tempDir, until } from "./harness.mjs";
import { startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, startSignedIn } from "./telemetry-helpers.mjs";

// As a gateway behind a TLS front names it: the opener opens https pages only.
const CONNECT_ORIGIN = "https://gateway.orvia.example";
const fakeBrowser = join(import.meta.dirname, "fake-browser.mjs");

const pageState = `
  return {
    path: location.pathname,
    panel: document.querySelector('[role="dialog"] h2')?.textContent ?? null,
    tiles: document.querySelectorAll(".conn-tile").length,
  };`;

describe("desktop connections against orvia-gateway", () => {
  let gateway;
  const home = tempDir("orvia-e2e-connections-home-");
  const browserLog = join(home, "browser.log");

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway({ extraArgs: ["--connect-origin", CONNECT_ORIGIN] });
    // The page's tiles come from the design library on the CDN stand-in.
    cpSync(join(repoRoot, "dist-cdn", "bw-design-library"), join(gateway.cdnDir, "bw-design-library"), { recursive: true });
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test("a connect click opens the system browser and the window stays on the page", async () => {
    const app = await launch({ env: { HOME: home, BROWSER: fakeBrowser, FAKE_BROWSER_LOG: browserLog } });
    try {
      const token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Desk Connections Tester" }));
      await app.waitForDocument();
      await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
      await app.waitForDocument();
      await app.script("history.pushState({}, '', '/connections'); location.reload(); return true;");
      await app.waitForDocument();
      await until("the connection tiles", async () => (await app.script(pageState)).tiles > 0, { timeout: 20_000 });
      await app.click('.conn-tile[data-provider="jira"]');
      await until("the Jira panel", async () => (await app.script(pageState)).panel === "Jira");
      await app.click(".conn-panel .conn-connect");

      const opened = await until("the system browser stand-in", () =>
        existsSync(browserLog) ? readFileSync(browserLog, "utf8").split("\n").filter(Boolean) : null,
      );
      assert.equal(opened.length, 1, opened.join("\n"));
      const url = new URL(opened[0]);
      assert.equal(url.origin + url.pathname, CONNECT_ORIGIN + "/connect/jira");
      assert.ok(url.searchParams.get("ticket"));
      assert.equal(url.searchParams.has("return_to"), false);

      const state = await app.script(pageState);
      assert.deepEqual({ path: state.path, panel: state.panel }, { path: "/connections", panel: "Jira" });
      assert.match(await app.url(), /^orvia:\/\/localhost\/connections$/);
    } finally {
      await app.stop();
    }
  });
});
