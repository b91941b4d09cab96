import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { addSessionCookie, launchBrowser, startSignedIn } from "./harness.mjs";

const ADMIN_OID = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01";

let gateway;
let browser;

before(async () => {
  ({ gateway, browser } = await startSignedIn("Connections Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function connectionsPage() {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/connections");
  await page.locator(".conn-tile").first().waitFor();
  return page;
}

async function openPanel(page, label) {
  await page.getByRole("button", { name: label, exact: true }).click();
  const panel = page.getByRole("dialog", { name: label });
  await panel.waitFor();
  return panel;
}

describe("connections page against orvia-gateway", () => {
  it("groups the seeded providers into the three sections, in order", async () => {
    const page = await connectionsPage();
    assert.equal(await page.locator("#studio-root h1").innerText(), "Connections & Health");
    assert.deepEqual(await page.locator(".conn-section h2").allInnerTexts(), ["Your connections", "Always on", "With role access"]);
    const tiles = (heading) =>
      page.locator(".conn-section", { has: page.locator("h2", { hasText: heading }) }).locator(".conn-tile").evaluateAll((buttons) =>
        buttons.map((button) => button.getAttribute("aria-label")),
      );
    assert.deepEqual(await tiles("Always on"), ["Confluence", "Datadog"]);
    assert.deepEqual(await tiles("With role access"), ["Zoom CC + QM"]);
    assert.ok(await page.getByRole("button", { name: "Rovo" }).isDisabled());
    await page.close();
  });

  it("connects through the gateway's connect page and comes back with the status changed", async () => {
    const page = await connectionsPage();
    const panel = await openPanel(page, "Jira");
    assert.equal(await panel.locator(".conn-status-text").innerText(), "Sign-in expired");
    await panel.getByRole("link", { name: "Reconnect" }).click();
    await page.waitForURL((url) => url.origin === gateway.api && url.pathname === "/connect/jira");
    assert.equal(new URL(page.url()).searchParams.get("return_to"), gateway.site + "/connections");
    await page.getByRole("button", { name: "Allow" }).click();
    await page.waitForURL(gateway.site + "/connections");
    const back = await openPanel(page, "Jira");
    assert.equal(await back.locator(".conn-status-text").innerText(), "Connected");
    await page.close();
  });

  it("a refused connect names the provider and leaves the address clean", async () => {
    const page = await connectionsPage();
    await (await openPanel(page, "LaunchDarkly")).getByRole("link", { name: "Install" }).click();
    await page.getByRole("button", { name: "Deny" }).click();
    const notice = page.locator(".conn-connect-error");
    await notice.waitFor();
    assert.equal(await notice.locator("span").innerText(), "Couldn’t connect LaunchDarkly — please try again.");
    assert.equal(page.url(), gateway.site + "/connections");
    await page.close();
  });

  it("keeps focus inside the modal panel and hands it back to the tile on Escape", async () => {
    const page = await connectionsPage();
    const panel = await openPanel(page, "Gong");
    const focusedInPanel = () =>
      page.evaluate(() => {
        const dialog = document.querySelector('[role="dialog"]');
        return { inside: dialog?.contains(document.activeElement) ?? false, text: document.activeElement?.textContent ?? "" };
      });
    assert.equal((await focusedInPanel()).text.startsWith("Gong"), true);
    const seen = [];
    for (let i = 0; i < 4; i += 1) {
      await page.keyboard.press("Tab");
      const focus = await focusedInPanel();
      assert.ok(focus.inside, `Tab ${i + 1} left the panel`);
      seen.push(focus.text);
    }
    assert.deepEqual(seen, ["✕", "Reconnect", "Disconnect", "✕"]);
    await page.keyboard.press("Shift+Tab");
    assert.equal((await focusedInPanel()).text, "Disconnect");
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Gong");
    await page.close();
  });

  it("saves a GitLab token from a cleared password field and keeps no copy in the page", async () => {
    const page = await connectionsPage();
    const panel = await openPanel(page, "GitLab");
    const field = panel.getByLabel("GitLab personal access token");
    assert.equal(await field.getAttribute("type"), "password");
    assert.equal(await field.getAttribute("autocomplete"), "off");
    await field.fill("glpat-e2e-Secret-123");
    await panel.getByRole("button", { name: "Save token" }).click();
    await panel.locator(".conn-status-text", { hasText: "Connected with a personal access token" }).waitFor();
    assert.equal(await field.inputValue(), "");
    const kept = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }) + document.cookie);
    assert.ok(!kept.includes("Secret-123"));
    const list = await page.evaluate(async (api) => {
      const token = document.cookie.match(/orvia_studio_token=([^;]+)/)?.[1];
      return (await fetch(api + "/api/connections", { headers: { Authorization: "Bearer " + token } })).text();
    }, gateway.api);
    assert.ok(!list.includes("Secret-123"));
    await page.close();
  });

  it("disconnects a provider", async () => {
    const page = await connectionsPage();
    const panel = await openPanel(page, "Slack");
    await panel.getByRole("button", { name: "Disconnect" }).click();
    await panel.locator(".conn-status-text", { hasText: "Not connected" }).waitFor();
    assert.equal(await panel.getByRole("link", { name: "Connect" }).count(), 1);
    assert.equal(await panel.getByRole("button", { name: "Disconnect" }).count(), 0);
    await page.close();
  });

  it("an administrator enables the Zoom contact centre for the company; others see why they cannot", async () => {
    const member = await openPanel(await connectionsPage(), "Zoom CC + QM");
    assert.equal(await member.locator(".conn-access-denied").innerText(), "✗ Requires the Studio administrator role");
    assert.equal(await member.getByRole("button", { name: "Enable company-wide access" }).count(), 0);

    const admin = await launchBrowser();
    try {
      await addSessionCookie(admin.context, gateway.site, await gateway.tokenFor(ADMIN_OID));
      const page = await admin.context.newPage();
      await page.goto(gateway.site + "/connections");
      const panel = await openPanel(page, "Zoom CC + QM");
      assert.equal(await panel.locator(".conn-access-granted").innerText(), "✓ You have the Studio administrator role");
      await panel.getByRole("button", { name: "Enable company-wide access" }).click();
      await panel.locator(".conn-status-text", { hasText: "Enabled for the company" }).waitFor();
    } finally {
      await admin.close();
    }
    // Everyone's report changes; the member's page reads it again when its window regains focus.
    await member.page().evaluate(() => window.dispatchEvent(new Event("focus")));
    await member.locator(".conn-status-text", { hasText: "Enabled for the company" }).waitFor();
    await member.page().close();
  });

  it("swaps connector logos for their dark variants when the shell's theme turns dark", async () => {
    const page = await connectionsPage();
    const logo = page.getByRole("button", { name: "Confluence" }).locator("img");
    assert.equal(await logo.getAttribute("src"), gateway.api + "/assets/connector-confluence.svg");
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
    await page.waitForFunction(
      (api) => document.querySelector('[aria-label="Confluence"] img')?.getAttribute("src") === api + "/assets/connector-confluence-dark.svg",
      gateway.api,
    );
    await page.waitForFunction(() => {
      const image = document.querySelector('[aria-label="Confluence"] img');
      return image?.complete && image.naturalWidth > 0;
    });
    await page.close();
  });
});
