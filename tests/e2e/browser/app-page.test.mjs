// The app page against orvia-gateway in Chromium: what it shows when the app cannot be opened
// (never finished, no access, missing, a platform app), the real sandboxed frame on the HTTPS
// artifact origin and the sources it refuses, and the card a just-created app opens with.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { after, before, describe, it } from "node:test";
import { addSessionCookie, callGateway, launchBrowser, startSignedIn } from "./harness.mjs";

const METRICS_LOG = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a06";
const SANDBOX = "allow-scripts allow-forms allow-modals allow-popups allow-downloads";

let gateway;
let browser;
let token;
const others = [];

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Dana Ruiz"));
});

after(async () => {
  for (const other of others) await other.close();
  await browser?.close();
  await gateway?.close();
});

const api = (method, route, body) => callGateway(gateway, token, method, route, body);

async function createApp(name, html = "<!doctype html><p id='marker'>inside the app</p>", description = "") {
  const files = [{ path: "index.html", encoding: "utf8", content: html }];
  return (await api("POST", "/api/apps", { name, files, ...(description ? { description } : {}) })).appId;
}

/** Where the app's latest version is served, as its source names it. */
async function latestBase(appId) {
  return (await api("GET", `/api/apps/${appId}/source`)).cdnBase;
}

/** Someone else, in a browser of their own. */
async function signedInAs(displayName) {
  const other = await launchBrowser({ trustedSpki: gateway.artifactSpki });
  others.push(other);
  const oid = await gateway.seedPerson({ displayName });
  await addSessionCookie(other.context, gateway.site, await gateway.tokenFor(oid));
  return { context: other.context, oid };
}

/** Rewrites one gateway reply on its way into the page, keeping everything else the gateway said. */
function rewriteReply(page, path, change) {
  return page.route(
    (url) => url.origin === gateway.api && url.pathname === path,
    async (route) => {
      const response = await route.fetch();
      route.fulfill({ response, json: change(await response.json()) });
    },
  );
}

const status = (page) => page.locator("#studio-root .apps-status");

describe("app page states", () => {
  it("says an unfinished app was never finished, and lets its owner delete the card", async () => {
    const appId = await createApp("Half built");
    const page = await browser.context.newPage();
    // No route makes an app without a saved version, so the detail is answered as one.
    await rewriteReply(page, `/api/apps/${appId}`, (body) => ({ ...body, app: { ...body.app, latestVersion: 0 } }));
    await page.goto(`${gateway.site}/apps/${appId}`);
    await page.getByRole("heading", { name: "This app was never finished, so there is nothing to open" }).waitFor();
    assert.equal(await page.locator("iframe").count(), 0);
    await page.getByRole("button", { name: "Finish it in chat" }).waitFor();
    await page.getByRole("button", { name: "Delete the card" }).click();
    await page.waitForURL(`${gateway.site}/apps`);
    const gone = await fetch(`${gateway.api}/api/apps/${appId}`, { headers: { Authorization: `Bearer ${token}` } });
    assert.equal(gone.status, 404);
    await page.close();
  });

  it("lets someone without access ask the owner, who then sees the request", async () => {
    const appId = await createApp("Ledger", undefined, "Month-end totals");
    const asker = await signedInAs("Pat Quinn");
    const page = await asker.context.newPage();
    await page.goto(`${gateway.site}/apps/${appId}`);
    await page.getByRole("heading", { name: "Dana Ruiz hasn’t given anyone access to this app yet" }).waitFor();
    await page.getByText("Month-end totals").waitFor();
    await page.getByText("Dana gets one message with your name and the app you asked about. One tap on it lets you in.").waitFor();
    await page.getByRole("button", { name: "Ask Dana for access" }).click();
    await page.getByText("You have asked. Dana has one message with your name and this app, and one tap on it lets you in.").waitFor();
    assert.equal(await page.getByRole("button", { name: /^Ask/ }).count(), 0);

    // Asking again after a reload is not offered: the gateway remembers the request.
    await page.reload();
    await page.getByText(/^You have asked\./).waitFor();
    await page.close();

    const owner = await browser.context.newPage();
    await owner.goto(`${gateway.site}/apps/${appId}`);
    await owner.locator("button.apps-dock__tab").click();
    await owner.getByRole("region", { name: "Asked for access" }).getByRole("button", { name: "Let Pat Quinn in" }).waitFor();
    assert.deepEqual(
      (await api("GET", `/api/apps/${appId}/access-requests`)).requests.map((request) => request.oid),
      [asker.oid],
    );
    await owner.close();
  });

  it("says an app that does not exist is not there, and sends a platform app to its own route", async () => {
    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/apps/${randomUUID()}`);
    await status(page).getByText("This app doesn't exist or you don't have access").waitFor();

    await page.goto(`${gateway.site}/apps/${METRICS_LOG.toUpperCase()}`);
    await page.waitForURL(`${gateway.site}/apps/metrics-log`);
    await page.locator('#studio-root > [data-orvia-app="metrics-log"]').waitFor();
    await page.close();
  });
});

describe("an app broken for everyone", () => {
  it("shows its owner where it fails, as text, and lets them take it out of the list", async () => {
    const appId = await createApp("Crashy");
    await api("POST", `/api/apps/${appId}/share`, { visibility: "org" });
    const message = "<img src=x onerror=alert(1)> is not defined";
    await gateway.control("POST", `/__test/apps/${appId}/broken`, { since: "2026-12-30T12:00:00.000Z", file: "app.js", line: 12, message });

    const bystander = await signedInAs("Sam Reader");
    const seen = await bystander.context.newPage();
    await seen.goto(`${gateway.site}/apps/${appId}`);
    await seen.getByRole("heading", { name: "This app fails to load for everyone, and always has" }).waitFor();
    await seen.getByText(`app.js · line 12 — ${message}`, { exact: true }).waitFor();
    assert.equal(await seen.locator("#studio-root img").count(), 0);
    await seen.getByText("Nothing you did caused this, and there is nothing you can do to fix it from here. Dana Ruiz built it, and can put it right in chat.").waitFor();
    assert.equal(await seen.getByRole("button", { name: "Fix it in chat" }).count(), 0);
    assert.equal(await seen.locator("iframe").count(), 0);
    await seen.close();

    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/apps/${appId}`);
    await page.getByText(/^Every person who has opened it since 2026-12-30 got a blank panel\./).waitFor();
    await page.getByRole("button", { name: "Fix it in chat" }).waitFor();
    await page.getByRole("button", { name: "Take it out of the list until it works" }).click();
    await page.waitForURL(`${gateway.site}/apps`);
    assert.equal((await api("GET", `/api/apps/${appId}`)).app.visibility, "private");
    await page.close();
  });
});

describe("the app frame", () => {
  it("is sandboxed on the artifact origin, and the app's code cannot reach the studio page", async () => {
    const html = [
      "<!doctype html><html><body><p id='marker'>inside the app</p><script>",
      "let seen;",
      "try { seen = 'read ' + parent.document.title; } catch (error) { seen = 'refused: ' + error.name; }",
      "parent.postMessage({ probe: seen, origin: self.origin }, '*');",
      "</script></body></html>",
    ].join("");
    const appId = await createApp("Probe", html);
    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      if (window !== window.top) return;
      window.__probes = [];
      window.addEventListener("message", (event) => event.data?.probe && window.__probes.push(event.data));
    });
    await page.goto(`${gateway.site}/apps/${appId}`);
    const frame = page.locator("iframe");
    await page.frameLocator("iframe").locator("#marker").waitFor();

    const attributes = await frame.evaluate((element) =>
      Object.fromEntries(element.getAttributeNames().filter((name) => name !== "class").map((name) => [name, element.getAttribute(name)])),
    );
    assert.deepEqual(attributes, {
      src: `${await latestBase(appId)}index.html#orvia-theme=light`,
      title: "Probe",
      sandbox: SANDBOX,
      allow: "clipboard-write",
    });
    await page.waitForFunction(() => window.__probes.length > 0);
    const [probe] = await page.evaluate(() => window.__probes);
    assert.equal(probe.probe, "refused: SecurityError");
    // Without same-origin the frame's own origin is opaque, not even the artifact origin.
    assert.equal(probe.origin, "null");
    await page.close();
  });

  it("starts in the shell's dark theme and warns when the artifact origin does not answer, until a reload reaches it", async () => {
    const appId = await createApp("Offline");
    const page = await browser.context.newPage();
    await page.addInitScript(() => localStorage.setItem("orvia.theme", "dark"));
    const originRoot = (url) => url.origin === gateway.artifacts && url.pathname === "/";
    await page.route(originRoot, (route) => route.abort("addressunreachable"));
    await page.goto(`${gateway.site}/apps/${appId}`);
    await page.getByText("This app may not load unless you’re on the company network").waitFor();
    await page.frameLocator("iframe").locator("#marker").waitFor();
    assert.equal(await page.locator("iframe").getAttribute("src"), `${await latestBase(appId)}index.html#orvia-theme=dark`);

    await page.unroute(originRoot);
    const probed = page.waitForResponse((response) => originRoot(new URL(response.url())));
    await page.getByRole("button", { name: "Reload", exact: true }).click();
    await page.frameLocator("iframe").locator("#marker").waitFor();
    // The probe ran again and reached the origin this time; its answer is drawn by the next frames.
    await probed;
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await page.getByText("This app may not load unless you’re on the company network").count(), 0);
    await page.close();
  });

  for (const [what, change] of [
    ["a plain-http base", (source) => ({ ...source, cdnBase: source.cdnBase.replace("https://", "http://") })],
    ["an entry on another origin", (source) => ({ ...source, entryPath: `${gateway.api}/robots.txt` })],
  ]) {
    it(`refuses ${what}: no frame and no request to the app's files`, async () => {
      const appId = await createApp(`Refused ${what}`);
      const page = await browser.context.newPage();
      const framed = [];
      page.on("request", (request) => request.frame() !== page.mainFrame() && framed.push(request.url()));
      await rewriteReply(page, `/api/apps/${appId}/source`, change);
      await page.goto(`${gateway.site}/apps/${appId}`);
      await page.getByText("This app’s content source is not secure and cannot be displayed.").waitFor();
      assert.equal(await page.locator("iframe").count(), 0);
      assert.deepEqual(framed, []);
      await page.close();
    });
  }
});

describe("the creation card", () => {
  const card = (page) => page.locator(".apps-created");

  it("saves the description and opens the app to everyone", async () => {
    const appId = await createApp("Board", undefined, "Open tasks");
    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/apps/${appId}?created=1`);
    await card(page).getByRole("heading", { name: "Board" }).waitFor();
    assert.equal(await page.locator("iframe").count(), 0);
    await card(page).getByText("Written from what you asked for. Edit it — you know your team’s words better.").waitFor();
    const confirm = card(page).getByRole("button", { name: "Save it" });
    assert.equal(await confirm.isDisabled(), true);

    await card(page).getByRole("textbox", { name: /One line about what it does/ }).fill("  Open tasks by owner  ");
    await card(page).getByRole("radio", { name: "Anyone at Brinwell who looks for it" }).check();
    await card(page).getByRole("button", { name: "Put it in the Apps list" }).click();
    await page.waitForURL(`${gateway.site}/apps`);
    const { app } = await api("GET", `/api/apps/${appId}`);
    assert.deepEqual([app.visibility, app.description], ["org", "Open tasks by owner"]);
    await page.close();
  });

  it("asks to pick again when the share dialog opens the app to everyone while only-me was chosen", async () => {
    const appId = await createApp("Roster");
    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/apps/${appId}?created=1`);
    await card(page).getByText("Say what this does — nobody will open it without a line").waitFor();
    await card(page).getByRole("radio", { name: "Only you, and anyone you name" }).check();
    await card(page).getByRole("button", { name: "Name the people who can open it" }).click();
    const dialog = page.getByRole("dialog", { name: "Give people access to Roster" });
    await dialog.getByRole("radio", { name: /^Everyone at Brinwell/ }).click();
    await dialog.getByRole("button", { name: "Yes, open it to everyone" }).click();
    await card(page).getByText("Who can open it changed while you were here — pick again").waitFor();
    await dialog.getByRole("button", { name: "Done" }).click();
    assert.equal(await card(page).getByRole("radio", { name: "Only you, and anyone you name" }).isChecked(), false);
    await card(page).getByText(/^Anyone at Brinwell can open this\./).waitFor();

    await card(page).getByRole("radio", { name: "Only you, and anyone you name" }).check();
    await card(page).getByRole("button", { name: "Save it, just for me" }).click();
    await page.waitForURL(`${gateway.site}/apps`);
    assert.equal((await api("GET", `/api/apps/${appId}`)).app.visibility, "private");
    await page.close();
  });
});
