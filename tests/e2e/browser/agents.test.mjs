// The agents module in Chromium against orvia-gateway: the gallery, routes, typed runs, Run now and
// draft tests, with the gateway's fault rules standing in for a flaky network.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Agents Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

beforeEach(async () => {
  await gateway.control("DELETE", "/__test/faults");
});

async function api(method, path, body) {
  const response = await fetch(gateway.api + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
  return text === "" ? null : JSON.parse(text);
}

const createAgent = async (fields) =>
  (await api("POST", "/chat/agents", { status: "published", approvalMode: "ask", ...fields })).agent;

const fault = (rule) => gateway.control("POST", "/__test/faults", rule);

async function openPage(path) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + path);
  return page;
}

describe("agents gallery and routes", () => {
  let digest;
  before(async () => {
    digest = await createAgent({ name: "Weekly digest", description: "Sums up the week", toolScope: { mode: "none" } });
    await api("PUT", `/chat/agents/${digest.id}/draft`, { name: "Renamed digest" });
  });

  it("lists a published agent with a renaming draft under its published name and hides features that answer 404", async () => {
    const page = await openPage("/agents");
    const row = page.locator(".agt-row", { hasText: "Weekly digest" });
    await row.waitFor();
    assert.equal(await row.locator(".agt-badge").textContent(), "Draft");
    assert.equal(await page.getByText("Renamed digest").count(), 0);
    const buttons = await page.getByRole("navigation", { name: "Agents" }).getByRole("link").allTextContents();
    assert.ok(!buttons.includes("Inbox") && !buttons.includes("Watches"), buttons.join(", "));
    assert.ok(buttons.includes("Company agents"));
    await page.close();
  });

  it("moves between views in place and follows back and forward", async () => {
    const page = await openPage("/agents");
    await page.getByText("Weekly digest").click();
    await page.getByRole("heading", { name: "Weekly digest" }).waitFor();
    await page.getByRole("link", { name: "Run log" }).first().click();
    await page.getByText("Every run this agent has made, newest first.", { exact: false }).waitFor();
    assert.equal(new URL(page.url()).search, "?tab=runs");
    await page.goBack();
    await page.getByRole("link", { name: "Configuration" }).waitFor();
    assert.equal(new URL(page.url()).pathname, `/agents/${digest.id}`);
    await page.goBack();
    await page.getByRole("heading", { name: "Your agents" }).waitFor({ state: "attached" });
    await page.goForward();
    await page.getByRole("heading", { name: "Weekly digest" }).waitFor();
    await page.close();
  });

  it("shows a malformed agent address as missing without asking the gateway about it", async () => {
    await gateway.control("DELETE", "/__test/requests");
    const page = await openPage("/agents/abc?tab=runs");
    await page.getByText("That agent no longer exists.").waitFor();
    const { requests } = await gateway.control("GET", "/__test/requests");
    assert.deepEqual(requests.filter((request) => request.path.includes("abc")), []);
    await page.close();
  });

  it("bounces to sign-in when an agents request answers 401", async () => {
    await fault({ method: "GET", path: "/chat/agents", status: 401, count: 1 });
    const page = await openPage("/agents");
    await page.waitForFunction(() => document.body.classList.contains("is-signed-out"));
    await page.close();
    await browser.context.addCookies([{ name: "orvia_studio_token", value: token, url: gateway.site }]);
  });
});

describe("agent runs", () => {
  let typed;
  let writer;
  before(async () => {
    typed = await createAgent({
      name: "Intake",
      toolScope: { mode: "none" },
      inputSchema: { properties: { when: { type: "string", format: "date" } }, required: ["when"] },
    });
    writer = await createAgent({ name: "Ticket writer", toolScope: { mode: "selected", names: ["jira_create_issue"] } });
  });

  async function startTypedRun(page) {
    await page.getByLabel("when").fill("2024-02-29");
    await page.getByRole("button", { name: "Run", exact: true }).click();
  }

  it("follows a typed run through two failed polls to its end, and gives up after three", async () => {
    const page = await openPage(`/agents/${typed.id}`);
    await fault({ method: "GET", path: "/chat/agent-runs/*", status: 503, count: 2 });
    await startTypedRun(page);
    await page.getByText("Running… This page updates when the run ends.").waitFor();
    await page.getByText("Run finished.").waitFor({ timeout: 15000 });
    const link = page.getByRole("link", { name: "Open in run log" });
    assert.match(await link.getAttribute("href"), new RegExp(`^/agents/${typed.id}\\?tab=runs&run=`));

    await page.getByRole("button", { name: "Run again" }).click();
    await fault({ method: "GET", path: "/chat/agent-runs/*", status: 503, count: 3 });
    await startTypedRun(page);
    await page.getByText("Lost track of this run.", { exact: false }).waitFor({ timeout: 15000 });
    await page.close();
  });

  it("Run now switches to the run log, which refreshes while the run is not terminal", async () => {
    const page = await openPage(`/agents/${writer.id}?tab=settings`);
    await page.getByRole("button", { name: "Run now" }).click();
    assert.equal(new URL(page.url()).search, "?tab=runs");
    await page.locator(".agt-run .agt-run-label", { hasText: "Waiting for approval" }).waitFor({ timeout: 15000 });
    await page.getByRole("link", { name: "Open full session" }).waitFor();
    await page.close();
  });
});

describe("draft tests", () => {
  let agent;
  before(async () => {
    agent = await createAgent({ name: "Draft tester", toolScope: { mode: "none" } });
    await api("PUT", `/chat/agents/${agent.id}/draft`, { instructions: "Try the new wording." });
  });

  it("retries with the same operation key and restores the capture after a reload", async () => {
    const page = await openPage(`/agents/${agent.id}?tab=settings`);
    const bodies = [];
    page.on("request", (request) => {
      if (request.method() === "POST" && request.url().endsWith(`/chat/agents/${agent.id}/test-runs`)) bodies.push(request.postData());
    });
    await gateway.control("DELETE", "/__test/requests");
    await fault({ method: "POST", path: `/chat/agents/${agent.id}/test-runs`, status: 500, count: 1 });
    await page.getByRole("button", { name: "Test draft" }).click();
    await page.getByText("Draft testing is unavailable. Try again after checking the saved draft.").waitFor();
    await page.getByRole("button", { name: "Retry test" }).click();
    await page.getByText("Test details").waitFor();
    assert.equal(bodies.length, 2);
    assert.equal(bodies[1], bodies[0]);
    const { requests } = await gateway.control("GET", "/__test/requests");
    const posts = requests.filter((request) => request.method === "POST" && request.path.endsWith("/test-runs"));
    assert.deepEqual(posts.map((request) => request.status), [500, 202]);
    const { runId } = (await api("GET", `/chat/agents/${agent.id}/test-runs/latest`)).run;

    await page.reload();
    await page.getByText("Test details").waitFor();
    await page.getByText(runId).waitFor();
    await page.close();
  });

  it("stops a connected test that waits for approval", async () => {
    const connected = await createAgent({ name: "Connected tester", toolScope: { mode: "selected", names: ["jira_create_issue"] } });
    await api("PUT", `/chat/agents/${connected.id}/draft`, { instructions: "Create the ticket." });
    const page = await openPage(`/agents/${connected.id}?tab=settings`);
    await page.getByLabel("Connected tools").check();
    await page.getByLabel("I understand this test can use real tools and have real effects.").check();
    await page.getByRole("button", { name: "Test draft" }).click();
    await page.getByText("Test details").waitFor();
    await page.getByRole("button", { name: "Stop test" }).click();
    await page.getByRole("status").filter({ hasText: "Cancelled" }).waitFor();
    await page.close();
  });
});
