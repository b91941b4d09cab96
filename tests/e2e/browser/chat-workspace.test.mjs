// The chat page's workspace in Debian's Chromium against orvia-gateway: the tool permissions panel,
// the composer (skills, models, attachments, keys, Stop) and the thread history.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchBrowser, startGateway } from "./harness.mjs";

const TURN_TIMEOUT_MS = 15000;

let gateway;
let browser;

before(async () => {
  gateway = await startGateway();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

/** A JSON call to the gateway as the given person; fails the test on an error answer. */
async function call(token, method, route, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${JSON.stringify(answer)}`);
  return answer;
}

/** A fresh person signed in on a new page; each test gets its own, so stored state never leaks. */
async function signIn(displayName, path = "/") {
  const oid = await gateway.seedPerson({ displayName });
  const token = await gateway.tokenFor(oid);
  await browser.context.addCookies([{ name: "orvia_studio_token", value: token, url: gateway.site }]);
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1300, height: 900 });
  await page.goto(gateway.site + path);
  return { page, token, oid };
}

const composer = (page) => page.getByRole("main").getByRole("textbox").first();

async function requests() {
  return (await fetch(`${gateway.api}/__test/requests`).then((response) => response.json())).requests;
}

async function clearRequests() {
  await fetch(`${gateway.api}/__test/requests`, { method: "DELETE" });
}

async function chooseApprovalMode(page, title) {
  await page.getByRole("button", { name: /^Action approvals: / }).click();
  await page.getByRole("menuitemradio", { name: new RegExp(`^${title}`) }).click();
  await page.getByRole("button", { name: new RegExp(`^Action approvals: ${title}$`) }).waitFor();
}

async function openToolPermissions(page) {
  await page.getByRole("button", { name: /^Action approvals: / }).click();
  await page.getByRole("button", { name: "Set this per tool in Tool permissions" }).click();
  const dialog = page.getByRole("dialog", { name: "Tool permissions" });
  await dialog.getByRole("region", { name: "Atlassian" }).waitFor();
  return dialog;
}

/** Opens a connector's group in the panel (its header toggles it) and returns the group. */
async function connectorGroup(dialog, name) {
  const group = dialog.getByRole("region", { name });
  const header = group.getByRole("button", { name: new RegExp(`^${name} `) });
  if ((await header.getAttribute("aria-expanded")) !== "true") await header.click();
  return group;
}

const toolChoice = (dialog, title, label) =>
  dialog.getByRole("radiogroup", { name: `Permission for ${title}` }).getByRole("radio", { name: label });

const ruleChoice = (dialog, connector, label) =>
  dialog.getByRole("radiogroup", { name: `Rule for ${connector} · tools` }).getByRole("radio", { name: label });

async function waitForThreadAddress(page) {
  await page.waitForURL((url) => url.pathname.startsWith("/c/"), { timeout: TURN_TIMEOUT_MS });
  return decodeURIComponent(new URL(page.url()).pathname.slice("/c/".length));
}

/** Waits until the stored thread has no live turn and returns it. */
async function settledThread(token, threadId) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const detail = await call(token, "GET", `/chat/threads/${encodeURIComponent(threadId)}`);
    if (detail.liveTurn === null && detail.messages.some((message) => message.role === "assistant")) return detail;
    if (Date.now() > deadline) throw new Error(`thread ${threadId} did not settle`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

describe("tool permissions panel", () => {
  it("saves the minimal writes in plan order, and a connector rule clears the settings beneath it", async () => {
    const { page, token } = await signIn("Priya Natarajan");
    for (const [tool, effect] of [
      ["confluence_search_pages", "ask"],
      ["jira_create_issue", "deny"],
      ["rovo_search", "allow"],
    ]) {
      await call(token, "PUT", `/chat/tool-permissions/${tool}`, { effect });
    }
    const dialog = await openToolPermissions(page);
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
      "Close tool permissions",
    );
    const footer = dialog.getByRole("status");
    assert.equal(await footer.innerText(), "All changes saved");

    // A rule over two individually set tools: one rule and the two settings it clears.
    await ruleChoice(dialog, "Atlassian", "Deny").click();
    assert.equal(await footer.innerText(), "3 unsaved changes · nothing is live until you save");
    // An allow beneath the new rule has to be written after it, or the rule would clear it.
    await connectorGroup(dialog, "Atlassian");
    await toolChoice(dialog, "Search Jira", "Allow").click();
    // Choosing the saved value again goes back to inheriting: the setting is removed.
    await connectorGroup(dialog, "Rovo");
    await toolChoice(dialog, "Rovo search", "Allow").click();
    await connectorGroup(dialog, "Slack");
    await toolChoice(dialog, "Post to Slack", "Ask").click();
    // Staged and unstaged again: nothing to write.
    await toolChoice(dialog, "Post to Slack", "Ask").click();
    await toolChoice(dialog, "Post to Slack", "Deny").click();
    await toolChoice(dialog, "Post to Slack", "Deny").click();
    await toolChoice(dialog, "Post to Slack", "Ask").click();
    assert.equal(await footer.innerText(), "6 unsaved changes · nothing is live until you save");

    await clearRequests();
    await dialog.getByRole("button", { name: "Save changes" }).click();
    await footer.filter({ hasText: "All changes saved" }).waitFor();

    const writes = (await requests())
      .filter((request) => request.method === "PUT" || request.method === "DELETE")
      .map((request) => `${request.method} ${request.path} ${request.status}`);
    assert.deepEqual(writes, [
      "PUT /chat/tool-connector-rules/atlassian/all 200",
      "PUT /chat/tool-permissions/jira_search_issues 200",
      "DELETE /chat/tool-permissions/rovo_search 200",
      "PUT /chat/tool-permissions/slack_post_message 200",
    ]);
    const stored = await call(token, "GET", "/chat/tool-permissions");
    assert.deepEqual(
      stored.toolPermissions.map(({ toolName, effect }) => [toolName, effect]),
      [
        ["jira_search_issues", "allow"],
        ["slack_post_message", "ask"],
      ],
    );
    const rules = await call(token, "GET", "/chat/tool-connector-rules");
    assert.deepEqual(rules.connectorRules, [{ connector: "atlassian", capability: "all", effect: "deny" }]);
    // The reloaded panel shows what is stored.
    await connectorGroup(dialog, "Atlassian");
    assert.equal(await toolChoice(dialog, "Search Jira", "Allow").isChecked(), true);
    assert.equal(await ruleChoice(dialog, "Atlassian", "Deny").isChecked(), true);

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.close();
  });

  it("a tool set to allow runs without a card in a conversation that asks every time", async () => {
    const { page, token } = await signIn("Tomas Lindqvist");
    await chooseApprovalMode(page, "Ask every time");
    const dialog = await openToolPermissions(page);
    assert.match(await dialog.innerText(), /This conversation: ask every time/);
    await connectorGroup(dialog, "Atlassian");
    await toolChoice(dialog, "Search Jira", "Allow").click();
    await dialog.getByRole("button", { name: "Save changes" }).click();
    await dialog.getByRole("status").filter({ hasText: "All changes saved" }).waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await composer(page).fill("please lookup the open issues");
    await composer(page).press("Enter");
    const threadId = await waitForThreadAddress(page);
    const detail = await settledThread(token, threadId);
    assert.equal(detail.thread.approvalMode, "ask");
    const toolParts = detail.messages.at(-1).parts.filter((part) => part.type === "tool-jira_search_issues");
    assert.deepEqual(
      toolParts.map((part) => part.state),
      ["output-available"],
    );
    assert.equal(await page.getByRole("group", { name: "Approval needed" }).count(), 0);

    // The same conversation still asks for a tool without a setting of its own.
    await composer(page).fill("create an issue for the export bug");
    await composer(page).press("Enter");
    await page.getByRole("group", { name: "Approval needed" }).waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.match(await page.getByRole("group", { name: "Approval needed" }).innerText(), /jira_create_issue/);
    await page.close();
  });
});
