import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Sample Apps Tester"));
  await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: gateway.site });
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

const appRoot = (page, slug) => page.locator(`#studio-root > [data-orvia-app="${slug}"]`);

async function openApp(slug) {
  const page = await browser.context.newPage();
  await page.goto(`${gateway.site}/apps/${slug}`);
  const app = appRoot(page, slug);
  // The heading and the loading line render together; the line goes once the app's data is listed.
  await app.locator("h2").waitFor();
  await app.locator(".sa-app__status").waitFor({ state: "detached" });
  return { page, app };
}

// Usage actions are sent without waiting for them, so the log may need a moment to show one.
async function loggedRequests(matches, expected) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const { requests } = await gateway.control("GET", "/__test/requests");
    const found = requests.filter(matches);
    if (found.length >= expected || Date.now() > deadline) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const appHeader = (request) =>
  Object.entries(request.headers).find(([name]) => name.toLowerCase() === "x-orvia-app")?.[1];

async function callTool(name, args) {
  const response = await fetch(`${gateway.api}/api/tools/${name}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify({ arguments: args }),
  });
  assert.equal(response.status, 200);
}

// Each app's tool or model work, driven as a person would, and what it leaves on the page.
const work = {
  "team-links": {
    path: "/api/llm/messages",
    async run(app) {
      await app.getByLabel("Address").fill("https://wiki.orvia.example/start");
      await app.getByRole("button", { name: "Suggest title" }).click();
      // The local model's title is the prompt's last line: the address.
      await assertValue(app.getByLabel("Title"), "https://wiki.orvia.example/start");
      await app.getByRole("button", { name: "Save link" }).click();
      await app.getByRole("link", { name: "https://wiki.orvia.example/start" }).waitFor();
    },
  },
  "team-pulse": {
    path: "/api/llm/messages",
    async run(app) {
      await app.getByRole("button", { name: "4", exact: true }).click();
      await app.getByLabel("Note").fill("shipped the beta");
      await app.getByRole("button", { name: "Save check-in" }).click();
      await app.getByRole("button", { name: "Update check-in" }).waitFor();
      await app.getByRole("button", { name: "Summarise my week" }).click();
      await app.getByText(/^Local model reply \(orvia-auto\): Summarise how my week went\. \d{4}-\d\d-\d\d: 4 of 5, shipped the beta$/).waitFor();
    },
  },
  snippets: {
    path: "/api/llm/messages",
    async run(app, page) {
      await app.getByLabel("Title").fill("Disk use");
      await app.getByLabel("Code").fill("du -sh *");
      await app.getByRole("button", { name: "Save snippet" }).click();
      await app.getByRole("button", { name: "Explain Disk use" }).click();
      await app.getByText('Local model reply (orvia-auto): Explain what this snippet ("Disk use") does. du -sh *').waitFor();
      await app.getByRole("button", { name: "Copy" }).click();
      await app.getByRole("button", { name: "Copied" }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "du -sh *");
    },
  },
  "request-desk": {
    path: "/api/tools/ms_directory_lookup",
    async run(app) {
      await app.getByLabel("Request", { exact: true }).fill("New laptop");
      await app.getByLabel("From").fill("okafor");
      await app.getByRole("button", { name: "Find in directory" }).click();
      await app.getByRole("button", { name: /^Ben Okafor · / }).click();
      await assertValue(app.getByLabel("From"), "Ben Okafor");
      await app.getByRole("button", { name: "Log request" }).click();
      await app.getByText("· Ben Okafor").waitFor();
      await app.getByRole("button", { name: "Resolve" }).click();
      await app.getByText("0 open, 1 resolved").waitFor();
    },
  },
  checklists: {
    path: "/api/llm/messages",
    async run(app) {
      await app.getByLabel("Goal").fill("Launch the beta");
      await app.getByRole("button", { name: "Draft items" }).click();
      for (const n of [1, 2, 3]) await app.getByRole("checkbox", { name: `Launch the beta ${n}`, exact: true }).waitFor();
      await app.getByRole("checkbox", { name: "Launch the beta 2", exact: true }).check();
      await app.getByText("1 of 3 done").waitFor();
    },
  },
  "metrics-log": {
    path: "/api/tools/counter_get",
    async run(app) {
      await callTool("counter_increment", { name: "deploys", by: 5 });
      await app.getByLabel("Counter").fill("deploys");
      await app.getByRole("button", { name: "Use counter value" }).click();
      await assertValue(app.getByLabel("Value"), "5");
      await app.getByRole("button", { name: "Record" }).click();
      await app.locator(".ml-bar[aria-label$=': 5']").waitFor();
    },
  },
};

async function assertValue(field, expected) {
  const deadline = Date.now() + 5000;
  while ((await field.inputValue()) !== expected && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(await field.inputValue(), expected);
}

describe("sample apps on orvia-gateway", () => {
  it("each app does its tool or model work under its own app id and counts the finished work as declared", async () => {
    for (const [slug, { path, run }] of Object.entries(work)) {
      await gateway.control("DELETE", "/__test/requests");
      const { page, app } = await openApp(slug);
      await run(app, page);

      const calls = await loggedRequests((request) => request.method === "POST" && request.path === path, 1);
      assert.ok(calls.length >= 1, `${slug} called ${path}`);
      for (const call of calls) {
        assert.equal(call.status, 200, `${slug}: ${path}`);
        assert.equal(appHeader(call), slug, `${slug}: ${path}`);
      }
      // The gateway knows the action from the released manifest: 200, never 422.
      const [action, ...more] = await loggedRequests((request) => request.method === "POST" && request.path === "/api/apps/actions", 1);
      assert.equal(more.length, 0, `${slug} counts its work once`);
      assert.equal(action?.status, 200, `${slug} action`);
      assert.equal(appHeader(action), slug);
      await page.close();
    }
  });

  it("without a model backend the model features step aside and the rest of each app works; a 404 tool leaves manual input", async () => {
    await gateway.control("DELETE", "/__test/requests");
    await gateway.control("PUT", "/__test/llm", { available: false });
    try {
      {
        const { page, app } = await openApp("team-links");
        await app.getByLabel("Address").fill("https://build.orvia.example/");
        await app.getByRole("button", { name: "Suggest title" }).click();
        await app.getByText("Title suggestions are not available right now; type a title yourself.").waitFor();
        assert.equal(await app.getByRole("button", { name: "Suggest title" }).count(), 0);
        await app.getByLabel("Title").fill("Build farm");
        await app.getByRole("button", { name: "Save link" }).click();
        await app.getByRole("link", { name: "Build farm" }).waitFor();
        await page.close();
      }
      {
        const { page, app } = await openApp("checklists");
        await app.getByLabel("Goal").fill("Close the quarter");
        await app.getByRole("button", { name: "Draft items" }).click();
        await app.getByText("Drafting items is not available right now; add them one by one.").waitFor();
        assert.equal(await app.getByLabel("Goal").count(), 0);
        await app.getByLabel("New item").fill("Send invoices");
        await app.getByRole("button", { name: "Add", exact: true }).click();
        const stored = page.waitForResponse(
          (response) => response.request().method() === "PUT" && response.url().includes("/api/app-data/items/"),
        );
        await app.getByRole("checkbox", { name: "Send invoices" }).check();
        assert.equal((await stored).status(), 200);
        await page.reload();
        assert.equal(await appRoot(page, "checklists").getByRole("checkbox", { name: "Send invoices" }).isChecked(), true);
        await page.close();
      }
      {
        const { page, app } = await openApp("snippets");
        await app.getByLabel("Title").fill("List ports");
        await app.getByLabel("Code").fill("ss -ltn");
        await app.getByRole("button", { name: "Save snippet" }).click();
        await app.getByRole("button", { name: "Explain List ports" }).click();
        await app.getByText("Explanations are not available right now; copying still works.").waitFor();
        assert.equal(await app.getByRole("button", { name: /^Explain / }).count(), 0);
        const snippet = app.getByRole("listitem").filter({ hasText: "List ports" });
        await snippet.getByRole("button", { name: "Copy" }).click();
        await snippet.getByRole("button", { name: "Copied" }).waitFor();
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "ss -ltn");
        await page.close();
      }
      {
        const { page, app } = await openApp("team-pulse");
        // Today's check-in was saved above; changing its score still reaches the gateway.
        await app.getByRole("button", { name: "2", exact: true }).click();
        const stored = page.waitForResponse(
          (response) => response.request().method() === "PUT" && response.url().includes("/api/app-data/checkins/"),
        );
        await app.getByRole("button", { name: "Update check-in" }).click();
        assert.equal((await stored).status(), 200);
        await app.getByRole("button", { name: "Summarise my week" }).click();
        await app.getByText("Summaries are not available right now; your check-ins still save.").waitFor();
        assert.equal(await app.getByRole("button", { name: "Summarise my week" }).isDisabled(), true);
        await page.close();
      }
      const refused = await loggedRequests((request) => request.method === "POST" && request.path === "/api/llm/messages", 4);
      assert.deepEqual(
        refused.map((request) => [appHeader(request), request.status]),
        ["team-links", "checklists", "snippets", "team-pulse"].map((slug) => [slug, 503]),
      );
    } finally {
      await gateway.control("PUT", "/__test/llm", { available: true });
    }

    await gateway.control("POST", "/__test/faults", { method: "POST", path: "/api/tools/ms_directory_lookup", status: 404 });
    const { page, app } = await openApp("request-desk");
    await app.getByLabel("Request", { exact: true }).fill("Badge for a visitor");
    await app.getByLabel("From").fill("Front desk");
    await app.getByRole("button", { name: "Find in directory" }).click();
    await app.getByText("The company directory is not available here; type who the request is from.").waitFor();
    assert.equal(await app.getByRole("button", { name: "Find in directory" }).count(), 0);
    await app.getByRole("button", { name: "Log request" }).click();
    await app.getByText("· Front desk").waitFor();
    await page.close();
  });
});
