// Consent and the app's own access against orvia-gateway, with a real artifact app in its frame on the
// HTTPS origin: calls made before the user answers wait and go out in order after Allow, the 33rd is
// refused, a dismissal refuses a waiting call at once, a forged call from another window reaches
// nothing, theme changes and completions cross the bridge as the app, and the App permissions sheet
// really removes what is unticked and revokes everything.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callGateway, startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Casey Consent"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

const api = (method, route, body) => callGateway(gateway, token, method, route, body);

// The app records every bridge answer and every access change the host announces, in order, so a
// test can read what the app saw. `ask` returns nothing: a test that evaluates it must not wait for
// the answer.
const APP_HTML = `<!doctype html><html><head><script src="/artifact-bridge/orvia-bridge.js"></script></head>
<body><p id="marker">consent app</p><script>
window.answers = [];
window.grantsChanged = [];
window.addEventListener("message", (event) => {
  if (event.source === window.parent && event.data?.type === "grants-changed") window.grantsChanged.push(event.data.payload);
});
window.ask = (label, run) => {
  run().then(
    (value) => window.answers.push({ label, ok: true, value }),
    (error) => window.answers.push({ label, ok: false, error: error.message }),
  );
};
</script></body></html>`;

async function createApp(name, manifest) {
  const files = [{ path: "index.html", encoding: "utf8", content: APP_HTML }];
  return (await api("POST", "/api/apps", { name, files, manifest })).appId;
}

/** The app page with its frame's bridge installed; `frame` evaluates inside the app. */
async function openApp(appId) {
  const page = await browser.context.newPage();
  const sent = [];
  page.on("request", (request) => sent.push(request));
  await page.goto(`${gateway.site}/apps/${appId}`);
  await page.locator("iframe").waitFor();
  let frame;
  await page.waitForFunction(() => document.querySelector("iframe")?.getAttribute("src")?.startsWith("https://"));
  for (let tries = 0; tries < 100 && !frame; tries += 1) {
    frame = page.frames().find((candidate) => candidate.url().startsWith(gateway.artifacts));
    if (!frame) await page.waitForTimeout(50);
  }
  assert.ok(frame, "the app's frame loaded from the artifact origin");
  await frame.waitForFunction(() => typeof window.orvia?.tools?.call === "function" && typeof window.ask === "function");
  return { page, frame, sent };
}

const answers = (frame) => frame.evaluate(() => window.answers);
const waitForAnswers = (frame, count) => frame.waitForFunction((n) => window.answers.length >= n, count);
// The page looks people up through a tool of its own; only the app's counter calls are counted.
const isCounterCall = (path) => path.startsWith("/api/tools/counter_");
const toolRequests = (sent) => sent.filter((request) => request.method() === "POST" && isCounterCall(new URL(request.url()).pathname));
const loggedRequests = async () => (await gateway.control("GET", "/__test/requests")).requests;
const loggedTools = async () => (await loggedRequests()).filter((entry) => entry.method === "POST" && isCounterCall(entry.path));

/** Waits until the host has told the frame it may call exactly these. */
const toldFrame = (frame, access) =>
  frame.waitForFunction((expected) => JSON.stringify(window.grantsChanged.at(-1)) === JSON.stringify(expected), access);

const consent = (page, name) => page.getByRole("dialog", { name: `${name} wants to act as you:` });

describe("app consent", () => {
  it("holds calls made before the answer, refuses the 33rd, and sends queued calls in arrival order after Allow", async () => {
    const appId = await createApp("Counter Board", {
      tools: ["counter_increment", "counter_get", "jira_search_issues", "jira_create_issue", "ms_directory_lookup"],
      llm: true,
    });
    const { page, frame, sent } = await openApp(appId);
    const sheet = consent(page, "Counter Board");
    await sheet.waitFor();

    await frame.evaluate(() => {
      for (let i = 1; i <= 33; i += 1) window.ask(i, () => window.orvia.tools.call("counter_increment", { name: "c" + i, by: i }));
    });
    await waitForAnswers(frame, 1);
    assert.deepEqual(await answers(frame), [{ label: 33, ok: false, error: "not granted" }]);
    assert.equal(toolRequests(sent).length, 0);

    const sections = sheet.locator("section");
    assert.deepEqual(await sections.evaluateAll((all) => all.map((section) => section.getAttribute("aria-label"))), [
      "Looks at things",
      "Changes things other people will see",
      "Uses the Orvia model",
    ]);
    const read = sheet.getByRole("region", { name: "Looks at things" });
    assert.deepEqual(await read.locator("[data-system]").evaluateAll((all) => all.map((group) => group.dataset.system)), ["Jira", "Microsoft 365"]);
    const change = sheet.getByRole("region", { name: "Changes things other people will see" });
    assert.deepEqual(await change.locator("[data-system]").evaluateAll((all) => all.map((group) => group.dataset.system)), ["Counter", "Jira"]);
    await change.getByText("Orvia cannot tell what these Counter capabilities do. Turn them on only if you know you need them.").waitFor();

    await change.getByRole("checkbox", { name: "Counter", exact: true }).check();
    await sheet.getByRole("checkbox", { name: /llm:complete/ }).check();
    await sheet.getByText("3 things allowed. The app will tell you what it cannot do.").waitFor();
    const [grantPost] = await Promise.all([
      page.waitForRequest((request) => request.method() === "POST" && request.url().endsWith(`/api/apps/${appId}/grants`)),
      sheet.getByRole("button", { name: "Allow these 3" }).click(),
    ]);
    assert.deepEqual(grantPost.postDataJSON(), { tools: ["counter_increment", "counter_get", "llm:complete"] });
    await sheet.waitFor({ state: "detached" });
    assert.deepEqual((await api("GET", `/api/apps/${appId}/grants`)).grants, ["counter_get", "counter_increment", "llm:complete"]);
    await page.getByText("You allowed Counter and Orvia AI. Reload for the app to use it.").waitFor();

    await waitForAnswers(frame, 33);
    const settled = await answers(frame);
    for (const answer of settled.slice(1)) {
      assert.deepEqual(answer, { label: answer.label, ok: true, value: { name: "c" + answer.label, value: answer.label } });
    }
    const order = toolRequests(sent).map((request) => request.postDataJSON().arguments.by);
    assert.deepEqual(order, Array.from({ length: 32 }, (_, i) => i + 1));
    for (const request of toolRequests(sent)) assert.equal(await request.headerValue("x-orvia-app"), appId);
    await page.close();
  });

  it("answers a waiting call with not granted as soon as the sheet is dismissed with nothing allowed", async () => {
    const appId = await createApp("Waiting Room", { tools: ["counter_get"], llm: false });
    const { page, frame } = await openApp(appId);
    await consent(page, "Waiting Room").waitFor();
    await frame.evaluate(() => window.ask("waiting", () => window.orvia.tools.call("counter_get", { name: "w" })));
    await page.waitForTimeout(300);
    assert.deepEqual(await answers(frame), []);
    // Tab and Shift+Tab go round the sheet's own controls and never reach the page or the frame behind it.
    const focusInSheet = () => page.evaluate(() => document.activeElement?.closest('[role="dialog"]') !== null);
    for (const key of ["Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      assert.ok(await focusInSheet(), `focus left the sheet after ${key}`);
    }
    const started = Date.now();
    await page.keyboard.press("Escape");
    await waitForAnswers(frame, 1);
    assert.ok(Date.now() - started < 5000, "answered at once, not after the queue's wait");
    assert.deepEqual(await answers(frame), [{ label: "waiting", ok: false, error: "not granted" }]);
    await consent(page, "Waiting Room").waitFor({ state: "detached" });
    await page.close();
  });
});

describe("the bridge of a granted app", () => {
  let appId;
  let opened;

  before(async () => {
    appId = await createApp("Granted Tools", { tools: ["counter_increment"], llm: true });
    await api("POST", `/api/apps/${appId}/grants`, { tools: ["counter_increment", "llm:complete"] });
    opened = await openApp(appId);
  });

  after(async () => {
    await opened?.page.close();
    await gateway.control("PUT", "/__test/llm", { available: true });
  });

  it("ignores a tool call forged by another window, and the gateway sees only the frame's own call", async () => {
    const { page, frame } = opened;
    await gateway.control("DELETE", "/__test/requests");
    const forged = { orvia: 1, type: "tool-call", id: "1", payload: { name: "counter_increment", args: { name: "forged", by: 5 } } };
    await page.evaluate((message) => {
      window.postMessage(message, "*");
      const sibling = document.createElement("iframe");
      sibling.name = "forger";
      document.body.append(sibling);
    }, forged);
    let forger = null;
    for (let tries = 0; tries < 100 && !forger; tries += 1) {
      forger = page.frame({ name: "forger" });
      if (!forger) await page.waitForTimeout(20);
    }
    await forger.evaluate((message) => window.parent.postMessage(message, "*"), forged);
    await page.waitForTimeout(500);
    assert.deepEqual(await loggedTools(), []);

    await frame.evaluate(() => window.ask("own", () => window.orvia.tools.call("counter_increment", { name: "own", by: 2 })));
    await waitForAnswers(frame, 1);
    assert.deepEqual((await answers(frame)).at(-1), { label: "own", ok: true, value: { name: "own", value: 2 } });
    const logged = await loggedTools();
    assert.deepEqual(logged.map((entry) => entry.path), ["/api/tools/counter_increment"]);
    assert.equal(logged[0].headers["X-Orvia-App"] ?? logged[0].headers["x-orvia-app"], appId);
    const counter = await api("POST", "/api/tools/counter_get", { arguments: { name: "forged" } });
    assert.equal(counter.result.value, 0);
  });

  it("follows the studio's theme inside the frame", async () => {
    const { page, frame } = opened;
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
    await frame.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "light"));
    await frame.waitForFunction(() => document.documentElement.dataset.theme === "light");
  });

  it("completes through the model as the app, and reports the model being unavailable", async () => {
    const { frame } = opened;
    await gateway.control("DELETE", "/__test/requests");
    const before = (await answers(frame)).length;
    await frame.evaluate(() => window.ask("complete", () => window.orvia.complete("Summarise   the week")));
    await waitForAnswers(frame, before + 1);
    assert.deepEqual((await answers(frame)).at(-1), { label: "complete", ok: true, value: "Local model reply (orvia-auto): Summarise the week" });
    const logged = (await loggedRequests()).filter((entry) => entry.path === "/api/llm/messages" && entry.method === "POST");
    assert.equal(logged.length, 1);
    assert.equal(logged[0].headers["X-Orvia-App"] ?? logged[0].headers["x-orvia-app"], appId);

    await gateway.control("PUT", "/__test/llm", { available: false });
    await frame.evaluate(() => window.ask("offline", () => window.orvia.complete("Again")));
    await waitForAnswers(frame, before + 2);
    assert.deepEqual((await answers(frame)).at(-1), { label: "offline", ok: false, error: "llm unavailable" });
  });
});

describe("App permissions", () => {
  const menu = (page) => page.locator('.apps-dock__menu[aria-label^="App controls — "]');

  async function openPermissions(page) {
    // The menu stays open after a sheet closes; otherwise the tab opens it.
    if ((await menu(page).count()) === 0) await page.locator('button.apps-dock__tab[aria-label^="App controls — "]').click();
    await menu(page).getByRole("button", { name: /^App permissions/ }).click();
    const sheet = page.getByRole("dialog", { name: "What Kept Tools may do as you:" });
    await sheet.getByText(/^Allowed \d+ of \d+$/).waitFor();
    return sheet;
  }

  it("removes an unticked tool for real, then revokes everything", async () => {
    const appId = await createApp("Kept Tools", { tools: ["counter_increment", "counter_get", "notes_add"], llm: true });
    await api("POST", `/api/apps/${appId}/grants`, { tools: ["counter_increment", "counter_get", "llm:complete"] });
    const { page, frame } = await openApp(appId);
    // notes_add is still missing, so the consent sheet asks first; holding the rest, the app keeps it.
    await consent(page, "Kept Tools").getByRole("button", { name: "Not now" }).click();

    let sheet = await openPermissions(page);
    await sheet.getByText("Allowed 3 of 4").waitFor();
    const methods = [];
    page.on("requestfinished", (request) => {
      if (request.url().endsWith(`/api/apps/${appId}/grants`)) methods.push(request.method());
    });
    const reads = () => methods.filter((method) => method === "GET").length;
    // The page's own check after a change is one more read of the grants; the frame is told after it.
    async function pageChecked(count) {
      for (let tries = 0; tries < 100 && reads() < count; tries += 1) await page.waitForTimeout(50);
      assert.ok(reads() >= count, `${reads()} reads of the grants, waited for ${count}`);
    }
    await sheet.getByRole("checkbox", { name: /counter_get/ }).uncheck();
    await sheet.getByText("Allowed 2 of 4").waitFor();
    await sheet.getByRole("button", { name: "Save" }).click();
    await sheet.waitFor({ state: "detached" });
    await pageChecked(2);
    assert.deepEqual(methods.slice(0, 2), ["DELETE", "POST"]);
    assert.deepEqual(methods.slice(2).sort(), ["GET", "GET"]);
    assert.deepEqual((await api("GET", `/api/apps/${appId}/grants`)).grants, ["counter_increment", "llm:complete"]);

    // The page checked again: the frame may no longer call what was removed.
    await toldFrame(frame, { tools: ["counter_increment"], llm: true });
    await frame.evaluate(() => window.ask("removed", () => window.orvia.tools.call("counter_get", { name: "x" })));
    await waitForAnswers(frame, 1);
    assert.deepEqual((await answers(frame)).at(-1), { label: "removed", ok: false, error: "app not permitted to call this tool for you" });

    sheet = await openPermissions(page);
    await sheet.getByRole("button", { name: "Revoke all" }).click();
    await sheet.getByRole("button", { name: "Yes, revoke everything" }).click();
    await sheet.waitFor({ state: "detached" });
    await pageChecked(4);
    assert.deepEqual(methods.slice(4), ["GET", "DELETE", "GET"]);
    assert.deepEqual((await api("GET", `/api/apps/${appId}/grants`)).grants, []);
    await toldFrame(frame, { tools: [], llm: false });
    await frame.evaluate(() => window.ask("revoked", () => window.orvia.tools.call("counter_increment", { name: "x" })));
    await waitForAnswers(frame, 2);
    assert.deepEqual((await answers(frame)).at(-1), { label: "revoked", ok: false, error: "not granted" });
    await page.close();
  });
});
