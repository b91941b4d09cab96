// A document download in the real window: the card mints a fresh link on the gateway's HTTPS
// document origin and hands it to the system browser (the opener takes only https), while the window
// stays on the chat.
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { get } from "node:https";
import { after, before, describe, test } from "node:test";
import { newChatComposer } from "./chat-helpers.mjs";
import { browserStandIn, launch, tempDir, until } from "./harness.mjs";
import { artifactOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, startSignedIn } from "./telemetry-helpers.mjs";

const TURN_TIMEOUT_MS = 30_000;
const ENTER = "\uE007";

const chatState = `
  const card = document.querySelector(".ochat-document");
  return {
    path: location.pathname,
    name: card?.querySelector(".ochat-widget-title")?.textContent ?? null,
    download: card?.querySelector("a")?.textContent ?? null,
    note: card?.querySelector('[role="alert"]')?.textContent ?? null,
  };`;

// GET of an https URL trusting only the gateway's test authority: status and Content-Disposition.
const fetchTrusting = (url, ca) =>
  new Promise((resolve, reject) => {
    const request = get(url, { ca: readFileSync(ca), timeout: 5000 }, (response) => {
      response.resume();
      response.on("end", () => resolve({ status: response.statusCode, disposition: response.headers["content-disposition"] }));
    });
    request.on("timeout", () => request.destroy(new Error(`no answer from ${url}`)));
    request.on("error", reject);
  });

describe("desktop document download", () => {
  let gateway;
  const home = tempDir("orvia-e2e-documents-home-");
  const browser = browserStandIn(home);

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test("a document download goes to the system browser stand-in and the chat stays", async () => {
    const app = await launch({ env: { HOME: home, ...browser.env } });
    try {
      const token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Desk Documents Tester" }));
      await app.waitForDocument();
      await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
      const input = await newChatComposer(app);
      await app.request("POST", `/session/${app.sessionId}/element/${input}/value`, {
        text: `make a document of the open issues${ENTER}`,
      });
      const shown = await until("the document card", async () => {
        const state = await app.script(chatState);
        return state.download === "Download" ? state : null;
      }, { timeout: TURN_TIMEOUT_MS });
      assert.equal(shown.name, "Open issues.csv");
      assert.match(shown.path, /^\/c\/[0-9a-f-]{36}$/);

      await app.click(".ochat-document a");
      const urls = await until("the system browser stand-in", () => (browser.opened().length > 0 ? browser.opened() : null));
      assert.equal(urls.length, 1, urls.join("\n"));
      const url = new URL(urls[0]);
      assert.equal(url.origin, artifactOrigin);
      assert.match(url.pathname, /^\/documents\/[0-9a-f-]{36}\/content$/);
      assert.equal(url.searchParams.get("intent"), "download");
      // The link handed over is a working one: the browser would get the file as an attachment.
      const served = await fetchTrusting(url.href, gateway.authorityFile);
      assert.equal(served.status, 200);
      assert.match(served.disposition, /^attachment; filename="Open issues\.csv"/);

      const after = await app.script(chatState);
      assert.equal(after.path, shown.path);
      assert.equal(after.note, null);
      assert.equal(new URL(await app.url()).protocol, "orvia:");
    } finally {
      await app.stop();
    }
  });
});
