import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { strToU8, zipSync } from "fflate";
import { addSessionCookie, launchBrowser, startGateway } from "./harness.mjs";

// Seeded people: Ada administers the studio; Ben is a member with a catalog of his own.
const ADA = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01";
const BEN = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
const DEAL_DESK = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13";
const ON_CALL = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a14";
const APP_PAGE = /\/apps\/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$/;

let gateway;
const browsers = [];

before(async () => {
  gateway = await startGateway();
});

after(async () => {
  for (const browser of browsers) await browser.close();
  await gateway?.close();
});

/** A browser of its own signed in as `oid`, so two people can look at once. */
async function signedIn(oid) {
  const browser = await launchBrowser();
  browsers.push(browser);
  const token = await gateway.tokenFor(oid);
  await addSessionCookie(browser.context, gateway.site, token);
  return { browser, token };
}

async function api(token, method, route) {
  const response = await fetch(gateway.api + route, { method, headers: { Authorization: `Bearer ${token}` } });
  assert.equal(response.status, 200, `${method} ${route}`);
  return response.json();
}

async function openCatalog(browser, tab) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/apps");
  if (tab) await page.getByRole("tab", { name: tab }).click();
  await page.locator(".apps-status", { hasText: "Loading apps…" }).waitFor({ state: "detached" });
  return page;
}

const listed = (page, appId) => page.locator(`.apps-catalog > ul.apps-grid > li[data-app-id="${appId}"]`);

async function newPerson(displayName) {
  const oid = await gateway.seedPerson({ displayName });
  return { oid, ...(await signedIn(oid)) };
}

/** Creates an app from pasted HTML through the New app dialog; answers its id from the page it lands on. */
async function pasteApp(page, name, html) {
  await page.getByRole("button", { name: "New app" }).click();
  const dialog = page.getByRole("dialog", { name: "New app" });
  await dialog.getByRole("textbox", { name: "Name" }).fill(name);
  await dialog.getByRole("textbox", { name: "HTML" }).fill(html);
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.waitForURL(APP_PAGE);
  return APP_PAGE.exec(page.url())[1];
}

async function openUpload(page) {
  await page.getByRole("button", { name: "New app" }).click();
  const dialog = page.getByRole("dialog", { name: "New app" });
  await dialog.getByLabel("Upload").check();
  return dialog;
}

const zipFile = (bytes) => ({ name: "app.zip", mimeType: "application/zip", buffer: Buffer.from(bytes) });
const numberedZip = (count) =>
  zipSync(Object.fromEntries(Array.from({ length: count }, (_, i) => [`page${i}.html`, strToU8(`<p>${i}</p>`)])));

// Every declared size (local headers and central directory) rewritten to 100 bytes.
function understated(zip) {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  for (let at = 0; at + 4 <= zip.length; at++) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50) view.setUint32(at + 22, 100, true);
    if (signature === 0x02014b50) view.setUint32(at + 24, 100, true);
  }
  return zip;
}

describe("the apps catalog against orvia-gateway", () => {
  it("creates an app from pasted HTML that shows in My Apps as only yours", async () => {
    const { browser, token } = await newPerson("Paste Tester");
    const page = await openCatalog(browser);
    const appId = await pasteApp(page, "Pasted board", "<h1>Board</h1>");

    await page.goto(gateway.site + "/apps");
    const card = listed(page, appId);
    await card.waitFor();
    assert.equal(await card.locator(".apps-card__name").innerText(), "Pasted board");
    assert.equal(await card.locator(".apps-card__owner").innerText(), "You");
    assert.match(await card.locator(".apps-chip").first().innerText(), /Only you$/);
    const source = await api(token, "GET", `/api/apps/${appId}/source?content=1`);
    assert.deepEqual(source.files, [{ path: "index.html", encoding: "utf8", content: "<h1>Board</h1>" }]);
  });

  it("takes a zip of 50 files and refuses 51 files, a climbing path and a deflate bomb", async () => {
    const { browser, token } = await newPerson("Zip Tester");
    const page = await openCatalog(browser);
    const dialog = await openUpload(page);
    const files = dialog.getByLabel("Files");
    const refusal = dialog.getByRole("alert");

    await files.setInputFiles(zipFile(numberedZip(51)));
    assert.equal(await refusal.innerText(), "This zip has 51 files — the limit is 50 files per app.");
    await files.setInputFiles(zipFile(zipSync({ "index.html": strToU8("<p>"), "a/../../x": strToU8("x") })));
    assert.equal(await refusal.innerText(), "Unsafe file path: a/../../x");

    const bomb = understated(zipSync({ "index.html": new Uint8Array(64 * 1024 * 1024) }, { level: 9 }));
    assert.ok(bomb.length < 1_000_000, `the bomb is ${bomb.length} bytes`);
    const started = Date.now();
    await files.setInputFiles(zipFile(bomb));
    await refusal.filter({ hasText: /^This zip is \d+\.\d MB decompressed — the limit is 5\.0 MB per app\.$/ }).waitFor();
    const refusedAfter = Date.now() - started;
    const roundTrip = Date.now();
    await page.evaluate(() => 1);
    assert.ok(refusedAfter < 3000, `refused after ${refusedAfter} ms`);
    assert.ok(Date.now() - roundTrip < 500, "the tab answers at once");

    await files.setInputFiles(zipFile(numberedZip(50)));
    await dialog.getByText("50 files ready").waitFor();
    await dialog.getByRole("textbox", { name: "Name" }).fill("Fifty pages");
    await dialog.getByRole("button", { name: "Create" }).click();
    await page.waitForURL(APP_PAGE);
    const source = await api(token, "GET", `/api/apps/${APP_PAGE.exec(page.url())[1]}/source`);
    assert.equal(source.files.length, 50);
  });

  it("opens an app to everyone only after confirming, and then a second person sees it", async () => {
    const owner = await newPerson("Share Tester");
    const page = await openCatalog(owner.browser);
    const appId = await pasteApp(page, "Shared board", "<p>shared</p>");

    const ben = await signedIn(BEN);
    const everyone = await openCatalog(ben.browser, "All apps");
    assert.equal(await listed(everyone, appId).count(), 0);

    await page.goto(gateway.site + "/apps");
    await listed(page, appId).getByRole("button", { name: "Give people access" }).click();
    const share = page.getByRole("dialog", { name: "Give people access to Shared board" });
    const everyoneChoice = share.getByRole("radio", { name: "Everyone at Brinwell" });
    await everyoneChoice.click();
    const confirm = share.getByRole("alertdialog");
    assert.match(await confirm.innerText(), /Everyone signed in to Orvia will be able to open this app/);
    // Nothing changes until it is confirmed.
    assert.equal(await everyoneChoice.isChecked(), false);
    const beforeConfirm = await api(owner.token, "GET", `/api/apps?scope=mine`);
    assert.equal(beforeConfirm.apps.find((app) => app.appId === appId).visibility, "private");
    await confirm.getByRole("button", { name: "Yes, open it to everyone" }).click();
    await share.getByText("Anyone at Brinwell can open this link.").waitFor();
    assert.equal(await everyoneChoice.isChecked(), true);

    const afterwards = await openCatalog(ben.browser, "All apps");
    // The owner's name arrives through the directory after the list.
    await listed(afterwards, appId).locator(".apps-card__owner", { hasText: "Share Tester" }).waitFor();
  });

  it("rolls a failed use signal and a failed pin back exactly", async () => {
    const { browser } = await signedIn(BEN);
    const page = await openCatalog(browser, "All apps");
    const deal = listed(page, DEAL_DESK);
    const useButton = deal.getByRole("button", { name: /use this/ });
    assert.equal(await useButton.innerText(), "You use this · 2");

    await gateway.control("POST", "/__test/faults", { method: "DELETE", path: `/api/apps/${DEAL_DESK}/signal`, status: 500, count: 1 });
    await useButton.click();
    await page.getByRole("alert").filter({ hasText: "Could not withdraw that. Try again." }).waitFor();
    assert.equal(await useButton.innerText(), "You use this · 2");
    await useButton.click();
    await deal.getByRole("button", { name: "I use this · 1" }).waitFor();
    // The gateway kept the second change: a reload (back on the first tab) shows it again.
    await page.reload();
    await page.getByRole("tab", { name: "All apps" }).click();
    await listed(page, DEAL_DESK).getByRole("button", { name: "I use this · 1" }).waitFor();

    const pinnedNames = () => page.locator('section[aria-label="Pinned"] .apps-card__name').allInnerTexts();
    const before = await pinnedNames();
    await gateway.control("POST", "/__test/faults", { method: "PUT", path: `/api/apps/${ON_CALL}/pin`, status: 500, count: 1 });
    await listed(page, ON_CALL).getByRole("button", { name: "Pin On-call Handover" }).click();
    await page.getByRole("alert").filter({ hasText: "Could not pin that app. Try again." }).waitFor();
    assert.deepEqual(await pinnedNames(), before);
    assert.equal(await listed(page, ON_CALL).getByRole("button", { name: "Pin On-call Handover" }).getAttribute("aria-pressed"), "false");
  });

  it("shows the governance inventory to administrators only", async () => {
    const ada = await signedIn(ADA);
    const page = await ada.browser.context.newPage();
    await page.goto(gateway.site + "/apps/governance");
    await page.getByRole("heading", { name: "Governance" }).waitFor();
    const row = page.locator("tr", { hasText: "Quarter Close Tracker" });
    await row.locator("td", { hasText: "Ben Okafor" }).waitFor();
    assert.deepEqual(await row.locator("td").allInnerTexts(), [
      "Quarter Close Tracker",
      "Ben Okafor",
      "Jira · Salesforce · Orvia AI",
      "Only the owner",
      "3",
      "0",
    ]);
    await page.getByLabel("Nobody has approved it").check();
    assert.equal(await page.locator("tr", { hasText: "Deal Desk Calculator" }).count(), 0);

    const ben = await signedIn(BEN);
    const refused = await ben.browser.context.newPage();
    await refused.goto(gateway.site + "/apps/governance");
    await refused.getByText("Governance is not available to your account.", { exact: false }).waitFor();
    assert.equal(await refused.locator("table").count(), 0);
  });

  it("makes a private copy of a starter with Make it mine", async () => {
    const { browser, token } = await signedIn(BEN);
    const page = await openCatalog(browser, "Start from something");
    const starter = page.locator(`.apps-starter[data-app-id="${DEAL_DESK}"]`);
    await starter.getByRole("button", { name: "Make it mine" }).click();
    await page.waitForURL(APP_PAGE);
    const copyId = APP_PAGE.exec(page.url())[1];
    assert.notEqual(copyId, DEAL_DESK);
    const copy = (await api(token, "GET", "/api/apps?scope=mine")).apps.find((app) => app.appId === copyId);
    assert.equal(copy.name, "Deal Desk Calculator");
    assert.equal(copy.visibility, "private");
  });
});
