// The app page's dock against orvia-gateway, with the app in its real frame on the HTTPS artifact
// origin: keys, dragging to a corner that outlives a reload, the draft's life from the publishing tool
// to publish and discard, older versions (preview, the zip download, restore) and letting in a
// person who asked for access.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { strFromU8, unzipSync } from "fflate";
import { callGateway, startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Dock Owner"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

const api = (method, route, body, bearer = token) => callGateway(gateway, bearer, method, route, body);

const appPage = (text) => `<!doctype html><html><body><p id="marker">${text}</p></body></html>`;

async function createApp(name) {
  const { appId } = await api("POST", "/api/apps", {
    name,
    files: [
      { path: "index.html", encoding: "utf8", content: appPage("first") },
      { path: "logo.png", encoding: "base64", content: "iVBORw0KGgo=" },
    ],
  });
  return appId;
}

// Drafts are written the way chat writes them: through the publishing tool.
const writeDraft = (appId, text) =>
  api("POST", "/api/tools/apps_publish_artifact", {
    arguments: { app_id: appId, patch_files: [{ path: "index.html", encoding: "utf8", content: appPage(text) }] },
  });

const tab = (page) => page.locator('button.apps-dock__tab[aria-label^="App controls — "]');
const menu = (page) => page.locator('.apps-dock__menu[aria-label^="App controls — "]');
const frameSrc = (page) => page.locator("iframe").getAttribute("src");

async function openAppPage(path) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + path);
  await tab(page).waitFor();
  return page;
}

async function openMenu(page) {
  await tab(page).click();
  await menu(page).waitFor();
}

// The menu and the tab carry the same name; which of the two holds the focus is told by its part of the dock.
const focusedPart = (page) =>
  page.evaluate(() => {
    const focused = document.activeElement;
    const part = focused?.classList.contains("apps-dock__menu") ? "menu" : focused?.classList.contains("apps-dock__tab") ? "tab" : "elsewhere";
    return [part, focused?.getAttribute("aria-label") ?? ""];
  });

describe("app dock", () => {
  it("opens and closes with Control+. and Escape, closing the remove confirmation first", async () => {
    const appId = await createApp("Keys");
    const page = await openAppPage(`/apps/${appId}`);
    assert.equal(await tab(page).getAttribute("title"), "App controls · ⌘.");
    assert.equal(await tab(page).getAttribute("aria-label"), "App controls — Keys");

    await page.keyboard.press("Control+.");
    await menu(page).waitFor();
    assert.deepEqual(await focusedPart(page), ["menu", "App controls — Keys"]);
    await page.keyboard.press("Control+.");
    await tab(page).waitFor();
    assert.deepEqual(await focusedPart(page), ["tab", "App controls — Keys"]);

    await openMenu(page);
    await menu(page).getByRole("button", { name: "Remove app" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Remove Keys?" });
    await confirm.waitFor();
    await page.keyboard.press("Escape");
    await confirm.waitFor({ state: "detached" });
    assert.equal(await menu(page).count(), 1);
    await page.keyboard.press("Escape");
    await tab(page).waitFor();
    await page.close();
  });

  it("snaps a menu dragged over the app to the lower left quadrant and opens there again after a reload", async () => {
    const appId = await createApp("Drag");
    const page = await openAppPage(`/apps/${appId}`);
    await openMenu(page);
    const area = await page.locator(".apps-page").boundingBox();
    const bottom = area.y + area.height;
    const head = menu(page).locator(".apps-dock__head .apps-dock__name");
    const start = await head.boundingBox();
    await page.mouse.move(start.x + 5, start.y + 5);
    await page.mouse.down();
    // The path crosses the app's frame, which must not swallow the drag.
    await page.mouse.move(area.x + 120, bottom - 60, { steps: 8 });
    assert.equal(await page.locator(".apps-dock__target").count(), 4);
    // Dragged past the page's lower edge, the menu still ends 6 px inside it.
    await page.mouse.move(area.x + 120, bottom + 400, { steps: 4 });
    const held = await menu(page).boundingBox();
    assert.equal(Math.round(held.y + held.height), Math.round(bottom - 6));
    await page.mouse.up();
    await page.locator(".apps-dock__target").first().waitFor({ state: "detached" });
    assert.match(await menu(page).getAttribute("class"), /apps-dock--bl/);
    assert.equal(await page.evaluate((id) => localStorage.getItem("orvia.apps.dockCorner." + id), appId), "bl");

    await page.reload();
    await tab(page).waitFor();
    assert.match(await tab(page).getAttribute("class"), /apps-dock--bl/);
    const box = await tab(page).boundingBox();
    assert.ok(box.x < area.x + 100 && box.y > bottom - 100, `tab at ${box.x},${box.y} in ${JSON.stringify(area)}`);
    await page.close();
  });

  it("previews a draft written by the tool, publishes it as the next version and throws a later one away", async () => {
    const appId = await createApp("Drafty");
    await writeDraft(appId, "draft one");
    const page = await openAppPage(`/apps/${appId}/draft`);
    await page.waitForFunction(() => document.querySelector("iframe")?.getAttribute("src")?.includes("/draft/r1/"));
    const frame = page.frameLocator("iframe");
    await frame.getByText("draft one").waitFor();
    assert.equal(await tab(page).getAttribute("aria-label"), "App controls — Changes nobody else can see");
    // With a warm cache the published page can still be loading when the draft arrives; the frame must follow.
    for (let round = 0; round < 3; round += 1) {
      await page.reload();
      await page.waitForFunction(() => document.querySelector("iframe")?.getAttribute("src")?.includes("/draft/r1/"));
      await page.frameLocator("iframe").getByText("draft one").waitFor({ timeout: 5000 });
    }

    await openMenu(page);
    await menu(page).getByText("You are seeing the newest changes. Everyone else is still opening the older one.").waitFor();
    await menu(page).getByText(/^There are changes nobody else can see\. Changed by Dock Owner on \d{4}-\d{2}-\d{2}\. Nobody else can open this app yet\.$/).waitFor();
    await menu(page).getByRole("button", { name: "Make these the changes anyone opens" }).click();
    await menu(page).locator(".apps-dock__version", { hasText: "v2" }).waitFor();
    await menu(page).getByRole("region", { name: "Draft" }).waitFor({ state: "detached" });
    const { cdnBase } = await api("GET", `/api/apps/${appId}/source?version=2`);
    assert.ok((await frameSrc(page)).startsWith(`${cdnBase}index.html#orvia-theme=`), await frameSrc(page));
    await frame.getByText("draft one").waitFor();
    const published = await api("GET", `/api/apps/${appId}`);
    assert.equal(published.app.latestVersion, 2);
    assert.notEqual(published.app.has_draft, true);

    await writeDraft(appId, "draft two");
    await writeDraft(appId, "draft three");
    await page.reload();
    await openMenu(page);
    await menu(page).getByRole("button", { name: "Throw the changes away" }).click();
    await menu(page)
      .getByText("Throw away all the changes nobody else can see? The app goes back to what everyone else already opens. 1 saved change is deleted with it.")
      .waitFor();
    await menu(page).getByRole("button", { name: "Yes, throw them away" }).click();
    await menu(page).getByRole("region", { name: "Draft" }).waitFor({ state: "detached" });
    const discarded = await api("GET", `/api/apps/${appId}`);
    assert.notEqual(discarded.app.has_draft, true);
    assert.equal(discarded.app.latestVersion, 2);
    await page.close();
  });

  it("previews an older version, downloads it as a zip of exactly its stored files and restores it", async () => {
    const appId = await createApp("Versioned");
    await writeDraft(appId, "second");
    await api("POST", `/api/apps/${appId}/draft/publish`, {});
    const page = await openAppPage(`/apps/${appId}`);
    await openMenu(page);
    await menu(page).getByRole("button", { name: /^Versions/ }).click();
    const history = page.getByRole("dialog", { name: "Version history" });
    const first = history.getByRole("listitem", { name: "v1" });
    await history.getByRole("listitem", { name: "v2" }).getByText("Current").waitFor();

    const { cdnBase } = await api("GET", `/api/apps/${appId}/source?version=1`);
    await first.getByRole("button", { name: "Preview" }).click();
    await page.waitForFunction(
      (entry) => (document.querySelector("iframe")?.getAttribute("src") ?? "").startsWith(entry),
      `${cdnBase}index.html#`,
    );
    await page.frameLocator("iframe").getByText("first").waitFor();
    await menu(page).getByText("Viewing v1. Everyone else is opening the newest one.").waitFor();

    const [download] = await Promise.all([page.waitForEvent("download"), first.getByRole("button", { name: "Download" }).click()]);
    assert.equal(download.suggestedFilename(), "Versioned-v1.zip");
    const entries = unzipSync(readFileSync(await download.path()));
    const stored = await api("GET", `/api/apps/${appId}/source?version=1&content=1`);
    assert.deepEqual(Object.keys(entries).sort(), stored.files.map((file) => file.path).sort());
    for (const file of stored.files) {
      const bytes = entries[file.path];
      assert.equal(file.encoding === "utf8" ? strFromU8(bytes) : Buffer.from(bytes).toString("base64"), file.content, file.path);
    }

    await first.getByRole("button", { name: "Restore" }).click();
    await history.getByRole("listitem", { name: "v3" }).getByText("Current").waitFor();
    assert.equal((await api("GET", `/api/apps/${appId}`)).app.latestVersion, 3);
    await history.getByRole("button", { name: "Close" }).click();
    await menu(page).getByRole("region", { name: "Preview" }).waitFor({ state: "detached" });
    await menu(page).locator(".apps-dock__version", { hasText: "v3" }).waitFor();
    await page.frameLocator("iframe").getByText("first").waitFor();
    await page.close();
  });

  it("shows the owner who asked for access and lets them in", async () => {
    const appId = await createApp("Wanted");
    const asker = await gateway.seedPerson({ displayName: "Asha Asker" });
    const askerToken = await gateway.tokenFor(asker);
    await api("POST", `/api/apps/${appId}/access-request`, {}, askerToken);

    const page = await openAppPage(`/apps/${appId}`);
    await openMenu(page);
    const asked = menu(page).getByRole("region", { name: "Asked for access" });
    await asked.getByRole("button", { name: "Let Asha Asker in" }).click();
    await asked.waitFor({ state: "detached" });
    await menu(page).getByText("2 people have access").waitFor();
    const detail = await api("GET", `/api/apps/${appId}`, undefined, askerToken);
    assert.equal(detail.callerRole, "viewer");
    assert.deepEqual((await api("GET", `/api/apps/${appId}/access-requests`)).requests, []);
    await page.close();
  });
});
