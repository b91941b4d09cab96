import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { serveLocalModule, startSignedIn } from "./harness.mjs";

let gateway;
let browser;

before(async () => {
  ({ gateway, browser } = await startSignedIn("Settings Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

// A signed-in page on a path that mounts no module, with the settings opened from the account menu.
async function openSettings(path = "/nothing-here") {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/robots.txt");
  await page.evaluate(() => localStorage.clear());
  await page.goto(gateway.site + path);
  // The dialog is built after the chrome is wired, so the account menu answers clicks from here on.
  await page.locator("#web-settings dialog").waitFor({ state: "attached" });
  await page.locator("[data-shell-account-trigger]").click();
  await page.locator("[data-shell-settings]").click();
  const dialog = page.locator('#web-settings dialog[aria-label="Settings"]');
  await dialog.waitFor({ state: "visible" });
  return { page, dialog };
}

const stored = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);

describe("web settings dialog in the browser", () => {
  it("developer mode stores only valid local URLs and the override object, and the registry loads them", async () => {
    const { page, dialog } = await openSettings();
    assert.equal(await page.locator("#desktop-settings").innerHTML(), "");
    assert.equal(await page.locator("#update-banner").innerHTML(), "");

    const fields = dialog.locator(".bw-settings__dev-fields");
    assert.equal(await fields.isVisible(), false);
    await dialog.getByLabel("Developer mode").check();
    assert.equal(await stored(page, "orvia.devMode"), "true");
    await fields.waitFor({ state: "visible" });

    const local = dialog.getByLabel("Local app URL (served at /apps/local-dev)");
    const localNote = fields.locator(".bw-settings__field").first().locator(".bw-settings__note");
    await local.pressSequentially("http://localhost:");
    assert.equal(await localNote.innerText(), "Must be http://localhost:<port>/… (localhost http only).");
    assert.equal(await stored(page, "orvia.localAppUrl"), null);
    await local.pressSequentially("5180/src/main.tsx");
    assert.equal(await localNote.isVisible(), false);
    assert.equal(await stored(page, "orvia.localAppUrl"), "http://localhost:5180/src/main.tsx");

    const override = dialog.getByLabel("Override @orvia-apps/team-pulse");
    await override.fill("http://127.0.0.1:5181/main.js");
    assert.equal(await stored(page, "orvia.appOverrides"), null);
    await override.fill("http://localhost:5181/main.js");
    assert.deepEqual(JSON.parse(await stored(page, "orvia.appOverrides")), {
      "@orvia-apps/team-pulse": "http://localhost:5181/main.js",
    });

    // What the dialog stored is what the local-app slot reads.
    await serveLocalModule(page, "http://localhost:5180/src/main.tsx", "Local app from the dev server");
    await page.goto(gateway.site + "/apps/local-dev");
    await page.locator("#studio-root .local-build", { hasText: "Local app from the dev server" }).waitFor();
    await page.locator("#web-settings dialog").waitFor({ state: "attached" });

    await page.locator("[data-shell-account-trigger]").click();
    await page.locator("[data-shell-settings]").click();
    const reopened = dialog.getByLabel("Local app URL (served at /apps/local-dev)");
    assert.equal(await reopened.inputValue(), "http://localhost:5180/src/main.tsx");
    await reopened.fill("");
    assert.equal(await stored(page, "orvia.localAppUrl"), null);
    await dialog.getByLabel("Override @orvia-apps/team-pulse").fill("");
    assert.equal(await stored(page, "orvia.appOverrides"), "{}");
    await page.close();
  });

  it("toggling dad jokes stores the preference and dispatches orvia:dad-jokes-changed", async () => {
    const { page, dialog } = await openSettings();
    await page.evaluate(() => {
      window.dadJokeEvents = [];
      window.addEventListener("orvia:dad-jokes-changed", (event) => window.dadJokeEvents.push(event.detail));
    });
    const option = dialog.getByLabel("Dad jokes while you wait");
    assert.equal(await option.isChecked(), true);
    await option.uncheck();
    assert.equal(await stored(page, "orvia.dadJokes"), "false");
    await option.check();
    assert.equal(await stored(page, "orvia.dadJokes"), null);
    assert.deepEqual(await page.evaluate(() => window.dadJokeEvents), [false, true]);
    await page.close();
  });

  it("the memory link closes the dialog only on a plain primary click", async () => {
    const { page, dialog } = await openSettings();
    const link = dialog.getByRole("link", { name: "see and manage what Orvia remembers" });
    const opened = [];
    const onPage = (other) => opened.push(other);
    browser.context.on("page", onPage);
    for (const click of [{ modifiers: ["Control"] }, { modifiers: ["Shift"] }, { button: "middle" }]) {
      await link.click(click);
      assert.equal(await dialog.isVisible(), true, JSON.stringify(click));
      assert.equal(new URL(page.url()).pathname, "/nothing-here");
    }
    browser.context.off("page", onPage);
    await Promise.all(opened.map((other) => other.close()));

    // The dialog's "close" event is queued as a task and may never run once the page leaves, so the
    // dialog's state is read instead: a listener on the window runs after the link's own handler and
    // before the link navigates. Session storage outlives the navigation.
    await dialog.evaluate((node) =>
      window.addEventListener("click", () => sessionStorage.setItem("e2e.settingsOpenAfterClick", String(node.open))),
    );
    await Promise.all([page.waitForURL(gateway.site + "/memory"), link.click()]);
    await page.locator("#shell-title", { hasText: "Memory" }).waitFor();
    assert.equal(await page.evaluate(() => sessionStorage.getItem("e2e.settingsOpenAfterClick")), "false");
    await page.close();
  });
});
