// The chat page's workspace in Debian's Chromium against orvia-gateway: the tool permissions panel,
// the composer (skills, models, attachments, keys, Stop) and the thread history.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { addSessionCookie, launchBrowser, startGateway } from "./harness.mjs";

// The machine may be shared with builds: a cold page load can take several seconds.
const PAGE_TIMEOUT_MS = 30000;
const TURN_TIMEOUT_MS = 30000;

let gateway;
let browser;

before(async () => {
  gateway = await startGateway();
  browser = await launchBrowser();
});

// Closes the pages of a test, also when it failed half-way, so that none keeps working in the background.
afterEach(async () => {
  await Promise.all(browser.context.pages().map((page) => page.close()));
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

/** A fresh person, so that no test sees another's threads or settings. */
async function newPerson(displayName) {
  const oid = await gateway.seedPerson({ displayName });
  return { oid, token: await gateway.tokenFor(oid) };
}

/**
 * Opens the chat page signed in with `token`. `now` fixes the clock at that moment for the whole browser
 * context (that is how playwright's clock works), so give it a context of its own.
 */
async function openChat(token, { path = "/", now, context = browser.context } = {}) {
  await addSessionCookie(context, gateway.site, token);
  const page = await context.newPage();
  page.setDefaultTimeout(PAGE_TIMEOUT_MS / 2);
  await page.setViewportSize({ width: 1300, height: 900 });
  if (now !== undefined) await page.clock.setFixedTime(now);
  await page.goto(gateway.site + path);
  await composer(page).waitFor({ timeout: PAGE_TIMEOUT_MS });
  return page;
}

async function signIn(displayName) {
  const person = await newPerson(displayName);
  return { ...person, page: await openChat(person.token) };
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

/** Polls the stored thread until `ready` accepts it, and returns it. */
async function storedThread(token, threadId, ready) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const detail = await call(token, "GET", `/chat/threads/${encodeURIComponent(threadId)}`);
    if (ready(detail)) return detail;
    if (Date.now() > deadline) throw new Error(`thread ${threadId} did not reach the awaited state`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

/** The stored thread once it holds `answers` assistant messages and no live turn. */
const settledThread = (token, threadId, answers = 1) =>
  storedThread(token, threadId, (detail) => {
    const stored = detail.messages.filter((message) => message.role === "assistant").length;
    return detail.liveTurn === null && stored >= answers;
  });

describe("tool permissions panel", () => {
  it("saves the minimal writes in plan order, and a connector rule clears the settings beneath it", async () => {
    const { token } = await newPerson("Priya Natarajan");
    for (const [tool, effect] of [
      ["confluence_search_pages", "ask"],
      ["jira_create_issue", "deny"],
      ["rovo_search", "allow"],
    ]) {
      await call(token, "PUT", `/chat/tool-permissions/${tool}`, { effect });
    }
    const page = await openChat(token);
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
  });

  it("a tool always allowed from a card and set back to Ask in the panel asks again", async () => {
    const { page, token } = await signIn("Aisha Bello");
    await chooseApprovalMode(page, "Ask every time");
    await composer(page).fill("please lookup the open issues");
    await composer(page).press("Enter");
    const card = page.getByRole("group", { name: "Approval needed" });
    const caret = card.getByRole("button", { name: "Approve options — always allow this tool" });
    await caret.click({ timeout: TURN_TIMEOUT_MS });
    const alwaysAllow = "Approve and always allow jira_search_issues in every conversation";
    await card.getByRole("menuitem", { name: alwaysAllow }).click();
    const threadId = await waitForThreadAddress(page);
    await storedThread(token, threadId, (detail) =>
      detail.messages.some((message) =>
        message.parts.some((part) => part.type === "tool-jira_search_issues" && part.state === "output-available"),
      ),
    );
    const allowed = await call(token, "GET", "/chat/tool-permissions");
    assert.deepEqual(
      allowed.toolPermissions.map(({ toolName, effect }) => [toolName, effect]),
      [["jira_search_issues", "allow"]],
    );

    const dialog = await openToolPermissions(page);
    await connectorGroup(dialog, "Atlassian");
    await toolChoice(dialog, "Search Jira", "Ask").click();
    await dialog.getByRole("button", { name: "Save changes" }).click();
    await dialog.getByRole("status").filter({ hasText: "All changes saved" }).waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Send" }).waitFor();
    await clearRequests();
    await composer(page).fill("lookup the open issues once more");
    await composer(page).press("Enter");
    await card.waitFor({ timeout: TURN_TIMEOUT_MS });
    // The page's own cache of always-allowed tools must not approve the call behind the user's back.
    await page.waitForTimeout(1000);
    assert.equal(await card.count(), 1);
    const decisions = (await requests()).filter(
      (request) => request.method === "POST" && /\/approvals\//.test(request.path),
    );
    assert.deepEqual(decisions, []);
  });
});

/** The bodies of the user turns the page posts, in order (continuations left out). */
function recordSentTurns(page) {
  const bodies = [];
  page.on("request", (request) => {
    if (request.method() === "POST" && /\/chat\/threads\/[^/]+\/messages$/.test(new URL(request.url()).pathname)) {
      const body = request.postDataJSON();
      if (!body.continuation) bodies.push(body);
    }
  });
  return bodies;
}

const userMessages = (detail) => detail.messages.filter((message) => message.role === "user");

describe("composer", () => {
  it("“/” offers the skills, arrow keys and Enter pick one, and the turn carries it", async () => {
    const { token } = await newPerson("Wen Zhao");
    for (const [name, description] of [
      ["weekly-report", "Summarise the week"],
      ["release-notes", "Draft release notes"],
    ]) {
      const content = `---\nname: ${name}\ndescription: ${description}\n---\nWrite it.`;
      await call(token, "POST", "/chat/skills", { content });
    }
    const page = await openChat(token);
    const sent = recordSentTurns(page);
    const input = composer(page);
    await input.click();
    await input.pressSequentially("please /");
    const menu = page.getByRole("listbox", { name: "Skills" });
    const options = await menu.getByRole("option").evaluateAll((items) => items.map((item) => item.textContent));
    assert.deepEqual(options, ["/release-notesDraft release notes", "/weekly-reportSummarise the week"]);
    for (const [key, active] of [
      ["ArrowDown", "ochat-slash-opt-1"],
      ["ArrowDown", "ochat-slash-opt-0"],
      ["ArrowUp", "ochat-slash-opt-1"],
    ]) {
      await page.keyboard.press(key);
      assert.equal(await input.getAttribute("aria-activedescendant"), active, `after ${key}`);
    }
    await page.keyboard.press("Enter");
    await menu.waitFor({ state: "detached" });
    assert.equal(await input.inputValue(), "please /weekly-report ");

    await input.pressSequentially("for my team");
    await input.press("Enter");
    const threadId = await waitForThreadAddress(page);
    const detail = await settledThread(token, threadId);
    assert.equal(sent.length, 1);
    assert.equal(sent[0].skillName, "weekly-report");
    assert.equal(sent[0].text, "please /weekly-report for my team");
    assert.equal(userMessages(detail)[0].metadata.skillName, "weekly-report");
  });

  it("the model picker marks the default, and a picked model applies until “Back to …”", async () => {
    const { page, token } = await signIn("Omar Haddad");
    await page.getByRole("button", { name: "Auto", exact: true }).click();
    const menu = page.getByRole("menu", { name: "Choose a model" });
    const entries = await menu.getByRole("menuitemradio").evaluateAll((items) =>
      items.map((item) => [item.textContent.includes("Default"), item.getAttribute("aria-disabled") === "true"]),
    );
    assert.deepEqual(entries, [
      [true, false],
      [false, false],
      [false, false],
      [false, true],
    ]);
    await menu.getByRole("menuitemradio", { name: /^Fast/ }).click();
    const backToDefault = page.getByRole("button", { name: "Back to Auto" });
    await backToDefault.waitFor();
    await page.getByRole("button", { name: "Fast", exact: true }).waitFor();

    await composer(page).fill("hello there");
    await composer(page).press("Enter");
    const threadId = await waitForThreadAddress(page);
    await settledThread(token, threadId);
    await backToDefault.click();
    await page.getByRole("button", { name: "Auto", exact: true }).waitFor();
    assert.equal(await backToDefault.count(), 0);
    await page.getByRole("button", { name: "Send" }).waitFor();
    await composer(page).fill("and again");
    await composer(page).press("Enter");
    const detail = await settledThread(token, threadId, 2);
    assert.deepEqual(
      userMessages(detail).map((message) => message.metadata.model),
      ["orvia-fast", "orvia-auto"],
    );
  });

  it("Shift+Enter inserts a line break and Enter sends the whole text", async () => {
    const { page, token } = await signIn("Lena Fischer");
    const sent = recordSentTurns(page);
    const input = composer(page);
    await input.click();
    await input.pressSequentially("first line");
    await input.press("Shift+Enter");
    await input.pressSequentially("second line");
    assert.equal(await input.inputValue(), "first line\nsecond line");
    assert.equal(sent.length, 0);
    await input.press("Enter");
    const threadId = await waitForThreadAddress(page);
    const detail = await settledThread(token, threadId);
    assert.equal(await input.inputValue(), "");
    assert.deepEqual(
      userMessages(detail)[0].parts.map((part) => part.text),
      ["first line\nsecond line"],
    );
  });

  for (const [how, stop] of [
    ["the Stop button", (page) => page.getByRole("button", { name: "Stop" }).click()],
    ["Escape in the composer", (page) => composer(page).press("Escape")],
  ]) {
    it(`${how} stops a long answer where it stands`, async () => {
      const { page, token } = await signIn("Kofi Mensah");
      await composer(page).fill("tell me something long");
      await composer(page).press("Enter");
      const answer = page.getByRole("main").getByText(/^Sentence 1 of a long answer/);
      await answer.waitFor({ timeout: TURN_TIMEOUT_MS });
      await stop(page);
      await page.getByRole("button", { name: "Send" }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Stop" }).count(), 0);
      const threadId = await waitForThreadAddress(page);
      const stored = await settledThread(token, threadId);
      const kept = stored.messages
        .at(-1)
        .parts.filter((part) => part.type === "text")
        .map((part) => part.text)
        .join("")
        .trim();
      // The gateway stopped the turn too: the stored answer ends where the stop found it (the whole
      // answer runs to sentence 40), and the page comes to show exactly what was kept.
      assert.ok(kept.startsWith("Sentence 1 of a long answer"), kept);
      assert.ok(!kept.includes("Sentence 40 "), `the answer ran to its end: ${kept.length} characters`);
      await page.waitForFunction(
        ({ text }) => [...document.querySelectorAll("main *")].some((node) => node.textContent?.trim() === text),
        { text: kept },
        { timeout: TURN_TIMEOUT_MS },
      );
    });
  }
});

async function attachTextFile(page, name, text) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.getByRole("button", { name: "Attach files" }).click(),
  ]);
  await chooser.setFiles({ name, mimeType: "text/plain", buffer: Buffer.from(text) });
  await page.getByRole("button", { name: `Remove ${name}` }).waitFor();
}

async function addFault(rule) {
  const response = await fetch(`${gateway.api}/__test/faults`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(rule),
  });
  assert.equal(response.status, 200, await response.text());
}

const fileParts = (message) => message.parts.filter((part) => part.type === "file");

describe("composer attachments", () => {
  it("a sent file becomes a file part of the stored message and leaves the outbox", async () => {
    const { page, token } = await signIn("Ines Carvalho");
    const sent = recordSentTurns(page);
    await attachTextFile(page, "notes.txt", "Quarterly numbers are in.\n");
    await composer(page).fill("summarise the attached notes");
    await composer(page).press("Enter");
    const threadId = await waitForThreadAddress(page);
    await settledThread(token, threadId);
    assert.equal(await page.getByRole("button", { name: "Remove notes.txt" }).count(), 0);

    await page.getByRole("button", { name: "Send" }).waitFor();
    await composer(page).fill("and thanks");
    await composer(page).press("Enter");
    const detail = await settledThread(token, threadId, 2);
    const [first, second] = userMessages(detail);
    assert.equal(sent[0].attachmentIds.length, 1);
    assert.deepEqual(fileParts(first), [
      {
        type: "file",
        url: `/chat/attachments/${sent[0].attachmentIds[0]}`,
        mediaType: "text/plain",
        filename: "notes.txt",
      },
    ]);
    assert.deepEqual(fileParts(second), []);
    assert.deepEqual(sent[1].attachmentIds ?? [], []);
  });

  it("a send the gateway refuses keeps the attachment for the next try", async () => {
    const { page, token } = await signIn("Yusuf Demir");
    await attachTextFile(page, "plan.txt", "Step one.\n");
    await addFault({ method: "POST", path: "/chat/threads/*/messages", status: 500, count: 1 });
    await clearRequests();
    await composer(page).fill("read my plan");
    await composer(page).press("Enter");
    const threadId = await waitForThreadAddress(page);
    await page.getByRole("button", { name: "Send" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Remove plan.txt" }).count(), 1);
    const refused = (await requests()).filter(
      (request) => request.method === "POST" && request.path.endsWith("/messages"),
    );
    assert.deepEqual(
      refused.map((request) => request.status),
      [500],
    );

    await page.getByRole("alert").getByRole("button", { name: "Retry" }).click();
    const detail = await settledThread(token, threadId);
    assert.deepEqual(
      userMessages(detail).map((message) => fileParts(message).map((part) => part.filename)),
      [["plan.txt"]],
    );
    await page.getByRole("button", { name: "Remove plan.txt" }).waitFor({ state: "detached" });
  });
});

async function seedThreads(oid, titles) {
  const response = await fetch(`${gateway.api}/__test/seed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ chatThreads: titles.map((title) => (title === null ? { oid } : { oid, title })) }),
  });
  const answer = await response.json();
  assert.equal(response.status, 200, JSON.stringify(answer));
  return answer.chatThreads;
}

const history = (page) => page.getByRole("navigation", { name: "Chat history" });

async function historyTitles(page) {
  return (await history(page).getByRole("link").allInnerTexts()).sort();
}

const titlebar = (page) => page.locator("#shell-title");

describe("thread history", () => {
  it("“Search chats” filters the loaded rows by display title", async () => {
    const { oid, token } = await newPerson("Marta Kowalska");
    await seedThreads(oid, ["Quarterly budget review", "Budget follow-up", "Holiday rota", null]);
    const page = await openChat(token);
    const today = history(page).getByRole("group", { name: "Today" });
    await today.getByRole("link", { name: "Holiday rota" }).waitFor();
    assert.equal(await today.getByRole("link").count(), 4);
    const search = history(page).getByRole("searchbox", { name: "Search chats" });
    for (const [query, titles] of [
      ["budget", ["Budget follow-up", "Quarterly budget review"]],
      ["  ROTA ", ["Holiday rota"]],
      ["new chat", ["New chat"]],
      ["invoice", []],
      ["", ["Budget follow-up", "Holiday rota", "New chat", "Quarterly budget review"]],
    ]) {
      await search.fill(query);
      assert.deepEqual(await historyTitles(page), titles, `search ${JSON.stringify(query)}`);
    }
  });

  it("a rename with Enter is stored once and shows the stored title in the row and the titlebar", async () => {
    const { oid, token } = await newPerson("Ravi Shankar");
    const [threadId] = await seedThreads(oid, ["Holiday rota"]);
    const page = await openChat(token);
    await history(page).getByRole("link", { name: "Holiday rota" }).click();
    await page.waitForURL(`${gateway.site}/c/${threadId}`);
    await titlebar(page).filter({ hasText: /^Holiday rota$/ }).waitFor();

    await history(page).getByRole("button", { name: "Rename Holiday rota" }).click();
    const field = history(page).getByRole("textbox", { name: "Thread name" });
    assert.equal(await field.inputValue(), "Holiday rota");
    assert.equal(await field.evaluate((element) => element === document.activeElement), true);
    await clearRequests();
    // The gateway collapses runs of spaces; the page shows the title it stored.
    await field.fill("  Summer   holiday rota ");
    await field.press("Enter");
    await history(page).getByRole("link", { name: "Summer holiday rota", exact: true }).waitFor();
    await titlebar(page).filter({ hasText: /^Summer holiday rota$/ }).waitFor();

    const { threads } = await call(token, "GET", "/chat/threads");
    assert.deepEqual(
      threads.map((thread) => thread.title),
      ["Summer holiday rota"],
    );
    const patches = (await requests()).filter((request) => request.method === "PATCH");
    assert.deepEqual(
      patches.map((request) => request.path),
      [`/chat/threads/${threadId}`],
    );
  });

  it("two days later, today's threads are listed under “Previous 7 Days”", async () => {
    const { oid } = await newPerson("Hana Sato");
    await seedThreads(oid, ["Onboarding checklist"]);
    // A token that is still valid at the page's moved clock.
    const token = await gateway.tokenFor(oid, 7 * 86400);
    const later = await launchBrowser();
    try {
      const page = await openChat(token, { now: Date.now() + 2 * 86400000, context: later.context });
      await history(page).getByRole("link", { name: "Onboarding checklist" }).waitFor();
      const groups = history(page).getByRole("group");
      const labels = await groups.evaluateAll((items) => items.map((item) => item.getAttribute("aria-label")));
      assert.deepEqual(labels, ["Previous 7 Days"]);
      assert.equal(await groups.getByRole("heading").innerText(), "PREVIOUS 7 DAYS");
    } finally {
      await later.close();
    }
  });

  it("another account's thread becomes a new chat at “/” with the notice", async () => {
    const owner = await newPerson("Grace Owner");
    const [threadId] = await seedThreads(owner.oid, ["Private plans"]);
    const { token } = await newPerson("Nils Visitor");
    const page = await openChat(token, { path: `/c/${threadId}` });
    const text = "That conversation is unavailable. It may have been deleted, or it belongs to another account.";
    const notice = page.getByRole("status").filter({ has: page.getByText(text, { exact: true }) });
    await notice.waitFor();
    assert.equal(new URL(page.url()).pathname, "/");
    assert.equal(await titlebar(page).innerText(), "New chat");
    assert.deepEqual(await historyTitles(page), []);
    await notice.getByRole("button", { name: "Dismiss" }).click();
    await notice.waitFor({ state: "detached" });
  });
});
