import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";

const signInBrowser = join(import.meta.dirname, "sign-in-browser.mjs");

// What the root page shows about the session, read in one go.
const sessionState = `
  const surface = document.querySelector("[data-login-surface]");
  return {
    signedOut: document.body.classList.contains("is-signed-out"),
    surfaceShown: surface ? !surface.hidden : null,
    name: document.querySelector(".bw-account__name")?.textContent ?? null,
    token: localStorage.getItem("orvia_studio_token"),
    cookie: document.cookie,
  };`;

describe("desktop sign-in against orvia-gateway", () => {
  let gateway;
  const home = tempDir("orvia-e2e-signin-home-");
  const xdg = tempDir("orvia-e2e-signin-xdg-");
  const browserLog = join(home, "browser.log");

  before(async () => {
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
    rmSync(xdg, { recursive: true, force: true });
  });

  test("the sign-in button signs in through the system browser and the session survives a restart", async () => {
    const oid = await gateway.seedPerson({ displayName: "Desk Top Tester" });
    const env = { HOME: home, BROWSER: signInBrowser, FAKE_BROWSER_LOG: browserLog, SIGN_IN_OID: oid };

    const first = await launch({ env, xdg });
    let token;
    try {
      await first.waitForDocument();
      const signedOut = await until("the sign-in surface", async () => {
        const state = await first.script(sessionState);
        return state.surfaceShown ? state : null;
      });
      assert.equal(signedOut.signedOut, true);
      assert.equal(signedOut.token, null);

      await first.click("[data-login-sso]");
      const signedIn = await until(
        "the page to reload signed in",
        async () => {
          const state = await first.script(sessionState).catch(() => null);
          return state && !state.signedOut && state.name === "Desk Top Tester" ? state : null;
        },
        { timeout: 30_000 },
      );
      assert.equal(signedIn.surfaceShown, false);
      assert.doesNotMatch(signedIn.cookie, /orvia_studio_token/, "the desktop keeps its token out of cookies");
      token = signedIn.token;

      // The stored token is the gateway's own session for that person, not just any text.
      const profile = await gateway.profile(token);
      assert.equal(profile.status, 200);
      assert.equal(profile.body.displayName, "Desk Top Tester");

      const opened = existsSync(browserLog) ? readFileSync(browserLog, "utf8").split("\n").filter(Boolean) : [];
      assert.equal(opened.length, 1, opened.join("\n"));
      const loginUrl = new URL(opened[0]);
      assert.equal(loginUrl.origin + loginUrl.pathname, `${apiOrigin}/auth/login`);
      assert.match(loginUrl.searchParams.get("redirect_uri"), /^http:\/\/127\.0\.0\.1:\d+\//);
    } finally {
      await first.stop();
    }

    const second = await launch({ env, xdg });
    try {
      await second.waitForDocument();
      const restored = await until("the signed-in page after a restart", async () => {
        const state = await second.script(sessionState);
        return state.name === "Desk Top Tester" ? state : null;
      });
      assert.equal(restored.signedOut, false);
      assert.equal(restored.surfaceShown, false);
      assert.equal(restored.token, token);
    } finally {
      await second.stop();
    }
  });
});
