// The empty chat's bubble of positivity in Debian's Chromium against orvia-gateway, on the page's
// fake clock: the bubble rises and comes back, popping reveals the seeded note with its automatic
// reaction, Swap sends a typed flag, and a note refused by the daily limit keeps its text; the settings
// dialog's switch turns them off on this device.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startSignedIn } from "./harness.mjs";

const SEEDED_NOTE = "Whoever you are: the careful work you do every day is noticed. Thank you.";

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Dana Reyes"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function bubbleRequests() {
  const { requests } = await gateway.control("GET", "/__test/requests");
  return requests
    .filter((request) => request.path.startsWith("/api/bubbles/") && request.method === "POST")
    .map((request) => `${request.path.replace(/[0-9a-f-]{36}/, "{id}")} ${request.status}`);
}

async function sendNote(body, author = token) {
  const response = await fetch(`${gateway.api}/api/bubbles/messages`, {
    method: "POST",
    headers: { Authorization: `Bearer ${author}`, "Content-Type": "application/json" },
    body: JSON.stringify({ kind: "positivity", body, expiry: "anytime" }),
  });
  return response.status;
}

describe("bubbles of positivity", () => {
  it("rises, pops to the waiting note, swaps the reaction and keeps a note the daily limit refuses", async () => {
    await gateway.control("DELETE", "/__test/requests");
    const page = await browser.context.newPage();
    await page.clock.install();
    // Reduced motion holds the bubble still, so it can be clicked.
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.goto(gateway.site + "/");
    const bubble = page.getByRole("button", { name: "A bubble of positivity" });

    // New threads start in full access, whose banner hides the bubbles until it is dismissed.
    const dismiss = page.getByRole("button", { name: "Got it, dismiss" });
    await dismiss.waitFor({ timeout: 15000 });
    assert.equal(await bubble.count(), 0);
    await dismiss.click();

    // A note waits: the bubble rises at once, hides after 14 s and rises again within ten minutes.
    await bubble.waitFor({ timeout: 15000 });
    await page.clock.runFor(14000);
    await bubble.waitFor({ state: "detached" });
    // Ten-second steps catch each 14-second rise.
    let waited = 0;
    while ((await bubble.count()) === 0 && waited < 600000) {
      await page.clock.runFor(10000);
      waited += 10000;
    }
    assert.ok(waited >= 300000 && waited <= 600000, `rose again after ${waited} ms`);

    await bubble.click();
    await page.clock.runFor(300);
    const dialog = page.getByRole("dialog", { name: "A bubble of positivity" });
    await dialog.waitFor();
    assert.ok((await dialog.innerText()).includes(SEEDED_NOTE));
    assert.equal(await dialog.getByRole("button", { name: "Close bubble of positivity" }).evaluate((b) => b === document.activeElement), true);
    await dialog.getByText("💙 Sent back").waitFor();

    await dialog.getByRole("button", { name: "Swap" }).click();
    const other = dialog.getByLabel("Any other emoji");
    await other.fill("a");
    assert.equal(await other.inputValue(), "");
    await other.fill("🇳🇴");
    await dialog.getByText("🇳🇴 Sent back").waitFor();
    const deadline = Date.now() + 5000;
    let requests = await bubbleRequests();
    while (requests.length < 2 && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      requests = await bubbleRequests();
    }
    assert.deepEqual(requests, ["/api/bubbles/{id}/respond 204", "/api/bubbles/{id}/respond 204"]);

    for (let sent = 0; sent < 10; sent += 1) assert.equal(await sendNote(`Thank you, ${sent}`), 201);
    await dialog.getByRole("button", { name: "Send One Back Out" }).click();
    const compose = page.getByRole("dialog", { name: "Send a Bubble of Positivity" });
    const message = compose.getByLabel("Your message");
    // The configured help page, an https address, opens outside the page.
    const help = compose.getByRole("link", { name: "How this works" });
    assert.equal(await help.getAttribute("href"), gateway.runtimeConfig.positivityHelpUrl);
    assert.match(await help.getAttribute("href"), /^https:\/\//);
    assert.equal(await help.getAttribute("rel"), "noopener noreferrer");
    await message.fill("  Your patience in reviews makes us all better.  ");
    await compose.getByText("191 characters").waitFor();
    await compose.getByRole("button", { name: "Send Bubble" }).click();
    const alert = compose.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.innerText(), "You have sent a lot of bubbles today. Try again later.");
    assert.equal(await message.inputValue(), "  Your patience in reviews makes us all better.  ");
    assert.equal(await compose.getByRole("button", { name: "Send Bubble" }).isEnabled(), true);

    await page.keyboard.press("Escape");
    await compose.waitFor({ state: "detached" });
    await page.close();
  });

  it("the settings switch turns the bubbles off on this device, on the open chat and after a reload", async () => {
    const author = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Ravi Menon" }));
    assert.equal(await sendNote("Your calm on incident calls helps everyone.", author), 201);
    const page = await browser.context.newPage();
    await page.clock.install();
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.goto(gateway.site + "/");
    const bubble = page.getByRole("button", { name: "A bubble of positivity" });
    const dismissBanner = async () => {
      const dismiss = page.getByRole("button", { name: "Got it, dismiss" });
      await dismiss.waitFor({ timeout: 15000 });
      await dismiss.click();
    };
    await dismissBanner();
    await bubble.waitFor({ timeout: 15000 });

    const switchBubbles = async (on) => {
      await page.locator("[data-shell-account-trigger]").click();
      await page.locator("[data-shell-settings]").click();
      const dialog = page.locator('#web-settings dialog[aria-label="Settings"]');
      await dialog.waitFor({ state: "visible" });
      const option = dialog.getByLabel("Bubbles of positivity");
      if (on) await option.check();
      else await option.uncheck();
      await dialog.getByRole("button", { name: "Close" }).click();
    };
    await switchBubbles(false);
    await bubble.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => localStorage.getItem("orvia.positivity")), "false");

    // After a reload the chat never asks the gateway about bubbles.
    await gateway.control("DELETE", "/__test/requests");
    await page.reload();
    await dismissBanner();
    await page.clock.runFor(20000);
    assert.equal(await bubble.count(), 0);
    const { requests } = await gateway.control("GET", "/__test/requests");
    assert.equal(requests.filter((request) => request.path.startsWith("/api/bubbles/")).length, 0);
    assert.ok(requests.some((request) => request.path.startsWith("/chat/")), "the chat loaded");

    // On again: the waiting note's bubble rises on the open chat.
    await switchBubbles(true);
    await bubble.waitFor({ timeout: 15000 });
    assert.equal(await page.evaluate(() => localStorage.getItem("orvia.positivity")), null);
    await page.close();
  });
});
