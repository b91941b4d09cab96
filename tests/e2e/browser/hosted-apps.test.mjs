import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { repoRoot, startSignedIn } from "./harness.mjs";

const { hostedApps } = JSON.parse(readFileSync(path.join(repoRoot, "config", "settings.local.json"), "utf8"));

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Hosted Apps Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

const appRoot = (page, slug) => page.locator(`#studio-root > [data-orvia-app="${slug}"]`);

async function openApp(route, slug) {
  const page = await browser.context.newPage();
  const scripts = [];
  page.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(request.url());
  });
  await page.goto(gateway.site + route);
  // The empty-collection line shows only after the app's own storage client listed its data.
  await appRoot(page, slug).locator(".sa-app__empty").waitFor();
  return { page, scripts };
}

async function gatewayJson(method, route, appId, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      ...(appId ? { "X-Orvia-App": appId } : {}),
      ...(body ? { "Content-Type": "application/json" } : {}),
    },
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.equal(response.status, 200, `${method} ${route}`);
  return response.json();
}

async function trackedActions(expected) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const { requests } = await gatewayJson("GET", "/__test/requests");
    const actions = requests.filter((request) => request.method === "POST" && request.path === "/api/apps/actions");
    if (actions.length >= expected || Date.now() > deadline) return actions;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe("hosted apps from the CDN stand-in", () => {
  it("mounts each of the six pinned apps at /apps/<slug> from its version's URL, sharing the page's runtime", async () => {
    assert.deepEqual(
      hostedApps.map((app) => app.icon).sort(),
      ["apps", "chart", "clipboard", "code", "gauge", "inbox"],
    );
    for (const app of hostedApps) {
      const pinned = `${gateway.cdn}/apps/${app.slug}/${app.version}/main.js`;
      const { page, scripts } = await openApp(`/apps/${app.slug}`, app.slug);
      const target = await page.evaluate(
        (name) => JSON.parse(document.querySelector("script[type=importmap]").textContent).imports[name],
        `@orvia-apps/${app.slug}`,
      );
      assert.equal(target, pinned);
      assert.ok(scripts.includes(pinned), `${app.slug} loaded from ${scripts.join(", ")}`);
      assert.ok(scripts.includes(`${gateway.site}/sdk/main.js`), `${app.slug} takes the SDK from the page`);
      assert.equal(await appRoot(page, app.slug).locator("h2").innerText(), app.name);
      assert.equal(await page.locator("#studio-root > *").count(), 1);

      const source = await (await fetch(pinned)).text();
      for (const shared of ["react", "react-dom/client", "react/jsx-runtime", "@orvia-studio/sdk"]) {
        assert.match(source, new RegExp(`from\\s*"${shared.replace("/", "\\/")}"`), `${app.slug} imports ${shared}`);
      }
      await page.close();
    }
  });

  it("unmounts cleanly when the route moves to another app and mounts again on the way back", async () => {
    const { page } = await openApp("/apps/checklists", "checklists");
    const styles = () =>
      page.evaluate(() => [...document.head.querySelectorAll("style[data-orvia-app]")].map((style) => style.dataset.orviaApp));
    assert.deepEqual(await styles(), ["checklists"]);

    await page.evaluate(() => history.pushState(null, "", "/apps/snippets"));
    await appRoot(page, "snippets").locator(".sa-app__empty").waitFor();
    assert.equal(await appRoot(page, "checklists").count(), 0);
    assert.equal(await page.locator("#studio-root > *").count(), 1);
    assert.deepEqual(await styles(), ["snippets"]);

    await page.goBack();
    await appRoot(page, "checklists").locator(".sa-app__empty").waitFor();
    assert.equal(await page.locator("#studio-root > *").count(), 1);
    assert.deepEqual(await styles(), ["checklists"]);
    await page.close();
  });

  it("keeps the checklist in the gateway's app data under its own app id across page loads", async () => {
    await fetch(`${gateway.api}/__test/requests`, { method: "DELETE" });
    const { page } = await openApp("/apps/checklists", "checklists");
    const app = appRoot(page, "checklists");
    const item = (text) => app.getByRole("checkbox", { name: text, exact: true });
    for (const text of ["Book the venue", "Order badges"]) {
      await app.getByLabel("New item").fill(text);
      await app.getByRole("button", { name: "Add" }).click();
      await item(text).waitFor();
    }
    await item("Book the venue").check();
    await app.getByText("1 of 2 done").waitFor();

    const stored = await gatewayJson("GET", "/api/app-data/items", "checklists");
    assert.deepEqual(
      stored.rows.map((row) => row.value),
      [
        { text: "Book the venue", done: true },
        { text: "Order badges", done: false },
      ],
    );
    // Counting the finished item is fire-and-forget, so its request may still be on its way.
    const actions = await trackedActions(1);
    assert.equal(actions.length, 1);
    const appHeader = Object.entries(actions[0].headers).find(([name]) => name.toLowerCase() === "x-orvia-app");
    assert.equal(appHeader?.[1], "checklists");

    await page.reload();
    await item("Order badges").waitFor();
    assert.equal(await item("Book the venue").isChecked(), true);
    assert.equal(await item("Order badges").isChecked(), false);
    await app.getByRole("button", { name: "Remove Order badges" }).click();
    await app.getByText("1 of 1 done").waitFor();
    assert.deepEqual(
      (await gatewayJson("GET", "/api/app-data/items", "checklists")).rows.map((row) => row.value.text),
      ["Book the venue"],
    );
    await page.close();
  });

  it("turns only stored http and https addresses into links", async () => {
    const rows = [
      ["0001", { title: "Wiki", url: "https://wiki.orvia.example/start" }],
      ["0002", { title: "Sneaky", url: "javascript:alert(document.cookie)" }],
      ["0003", { title: "Inline", url: "data:text/html,<script>alert(1)</script>" }],
    ];
    for (const [key, value] of rows) await gatewayJson("PUT", `/api/app-data/links/${key}`, "team-links", { value });
    const page = await browser.context.newPage();
    await page.goto(gateway.site + "/apps/team-links");
    const links = appRoot(page, "team-links").locator("a");
    await links.first().waitFor();
    assert.deepEqual(await links.evaluateAll((anchors) => anchors.map((anchor) => [anchor.textContent, anchor.href])), [
      ["Wiki", "https://wiki.orvia.example/start"],
    ]);
    await page.close();
  });

  it("mounts an app for any deeper path under its route, whatever the case", async () => {
    for (const [route, slug] of [
      ["/apps/team-pulse/anything", "team-pulse"],
      ["/APPS/Metrics-Log/2026/12?view=week", "metrics-log"],
    ]) {
      const { page } = await openApp(route, slug);
      assert.equal(await page.locator("#studio-root > *").count(), 1);
      await page.close();
    }
  });
});
