// The chat page in Debian's Chromium against orvia-gateway and its scripted assistant: a first
// message, approvals at each approval level, a reload during a turn, lost streams and a lost session.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { addSessionCookie, launchBrowser, startGateway } from "./harness.mjs";

// Slow enough that the `long` answer (≈530 events, ≈13 s) still streams after a reload on a busy machine.
const TOKEN_RATE = 40;
const TURN_TIMEOUT_MS = 30000;
const CREATED_TEXT = "Done: created ORV-142.";
// The scripted `long` answer: forty sentences, streamed word by word.
const LONG_ANSWER = Array.from(
  { length: 40 },
  (_, index) => `Sentence ${index + 1} of a long answer streams word by word to the chat.`,
).join(" ");

let gateway;
let browser;

before(async () => {
  gateway = await startGateway({ tokenRate: TOKEN_RATE });
  browser = await launchBrowser();
  await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: gateway.site });
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

beforeEach(async () => {
  await gateway.control("DELETE", "/__test/faults");
  await gateway.control("DELETE", "/__test/requests");
});

const addFault = (rule) => gateway.control("POST", "/__test/faults", rule);

/** The chat calls that reached the gateway, oldest first, without the browser's preflights. */
async function chatRequestLog() {
  const { requests } = await gateway.control("GET", "/__test/requests");
  return requests.filter((request) => request.method !== "OPTIONS" && request.path.startsWith("/chat/"));
}

/** "METHOD /path" of the chat calls the gateway accepted, oldest first. */
async function chatRequests() {
  return (await chatRequestLog())
    .filter((request) => request.status < 400)
    .map((request) => `${request.method} ${request.path}`);
}

/** A new person, signed in with the token cookie, on a fresh tab at `route`. */
async function signedInPage(route = "/") {
  const oid = await gateway.seedPerson({ displayName: "Dana Reyes" });
  const token = await gateway.tokenFor(oid);
  await browser.context.clearCookies();
  await addSessionCookie(browser.context, gateway.site, token);
  const page = await browser.context.newPage();
  await page.goto(gateway.site + route);
  await newChatInput(page).waitFor();
  // The composer shows before the history's first read ends; a fault added next must meet only later calls.
  await page.getByText("Loading threads…").waitFor({ state: "hidden" });
  return { page, token };
}

async function asUser(token, method, route, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.equal(response.ok, true, `${method} ${route}: ${response.status}`);
  return response.json();
}

const newChatInput = (page) => page.getByRole("textbox", { name: "Ask a question or describe a task…" });
const replyInput = (page) => page.getByRole("textbox", { name: "Reply to Orvia…" });
const assistantMessages = (page) => page.locator(".ochat-message-assistant");
const approvalCard = (page) => page.getByRole("group", { name: "Approval needed" });

async function send(input, text) {
  await input.fill(text);
  await input.press("Enter");
}

async function chooseApprovalLevel(page, title) {
  await page.getByRole("button", { name: /^Action approvals: / }).click();
  await page.getByRole("menuitemradio", { name: new RegExp(`^${title}`) }).click();
  await page.getByRole("button", { name: `Action approvals: ${title}` }).waitFor();
}

/** The id of the open thread, once the address names one. */
/** A new chat in "Ask every time" whose first message makes the assistant want to create an issue. */
async function askToCreateIssue() {
  const signedIn = await signedInPage();
  await chooseApprovalLevel(signedIn.page, "Ask every time");
  await send(newChatInput(signedIn.page), "please create an issue for the timeouts");
  return signedIn;
}

async function openThreadId(page) {
  await page.waitForURL((url) => url.pathname.startsWith("/c/"), { timeout: TURN_TIMEOUT_MS });
  return decodeURIComponent(new URL(page.url()).pathname.slice("/c/".length));
}

/**
 * Sends `text` from a new chat and waits for the created issue: no approval card, and the only calls
 * the new thread's creation and its message. Answers the thread id.
 */
async function createsIssueWithoutCard(page, text) {
  await send(newChatInput(page), text);
  const threadId = await openThreadId(page);
  await assistantMessages(page).last().getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
  assert.equal(await approvalCard(page).count(), 0);
  assert.deepEqual(
    (await chatRequests()).filter((request) => request.startsWith("POST ")),
    ["POST /chat/threads", `POST /chat/threads/${threadId}/messages`],
  );
  return threadId;
}

/** `askToCreateIssue` up to the approval card the run pauses on. */
async function pausedOnApproval() {
  const { page, token } = await askToCreateIssue();
  const threadId = await openThreadId(page);
  const card = approvalCard(page);
  await card.waitFor({ timeout: TURN_TIMEOUT_MS });
  return { page, token, threadId, card };
}

/** The stored thread once no turn runs any more. */
async function settledThread(token, threadId) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const detail = await asUser(token, "GET", `/chat/threads/${encodeURIComponent(threadId)}`);
    if (!detail.liveTurn) return detail;
    if (Date.now() > deadline) assert.fail(`turn ${detail.liveTurn.turnId} did not end`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const toolPart = (message, toolName) => message.parts.find((part) => part.type === `tool-${toolName}`);

/** The named call of the stored answer, once the turn that made it is saved. */
async function storedCall(token, threadId, toolName) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const call = toolPart((await settledThread(token, threadId)).messages.at(-1), toolName);
    if (call) return call;
    if (Date.now() > deadline) assert.fail(`no stored ${toolName} call`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Posts a decision as the approval card does, again while the paused turn still saves. */
async function decide(token, threadId, approvalId, approved) {
  const route = `/chat/threads/${encodeURIComponent(threadId)}/approvals/${encodeURIComponent(approvalId)}`;
  for (let attempt = 0; ; attempt += 1) {
    const response = await fetch(gateway.api + route, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify({ approved }),
    });
    if (response.ok) return;
    assert.ok(response.status === 409 && attempt < 50, `decision: ${response.status} ${await response.text()}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Sends a user message as another tab would and reads its answer to the end. */
async function sendFromElsewhere(token, threadId, text) {
  const response = await fetch(`${gateway.api}/chat/threads/${encodeURIComponent(threadId)}/messages`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify({ text }),
  });
  assert.equal(response.status, 200, await response.clone().text());
  assert.match(await response.text(), /data: \[DONE\]/);
}

describe("chat page against the scripted assistant", () => {
  it("a first message creates the thread, names it in the history and the titlebar and streams the run", async () => {
    const { page, token } = await signedInPage();
    const question = "  please   lookup the open issues ";
    await send(newChatInput(page), question);
    const threadId = await openThreadId(page);

    const answer = assistantMessages(page).last();
    await answer.getByText("Jira has 2 open issues: ORV-101 and ORV-117.").waitFor({ timeout: TURN_TIMEOUT_MS });
    const requests = await chatRequests();
    const created = requests.indexOf("POST /chat/threads");
    const posted = requests.indexOf(`POST /chat/threads/${threadId}/messages`);
    assert.ok(created >= 0 && posted > created, requests.join("\n"));

    const title = "please lookup the open issues";
    const row = page
      .getByRole("navigation", { name: "Chat history" })
      .getByRole("group", { name: "Recent" })
      .getByRole("link", { name: title });
    assert.equal(await row.getAttribute("href"), `/c/${threadId}`);
    assert.equal(await row.getAttribute("aria-current"), "page");
    assert.equal(await page.locator("#shell-title").innerText(), title);

    // Reasoning first, then the search: each folds into its own run once done.
    const runs = answer.locator(".ochat-run");
    await runs.nth(0).getByRole("button").click();
    // "Thought about it" when no frame was painted while the reasoning streamed (a busy machine).
    await answer.getByRole("button", { name: /^Thought (for \d+s|about it)$/ }).click();
    await answer.getByText("The answer is in the issue tracker: search the open issues first.").waitFor();
    await runs.nth(1).getByRole("button").click();
    const stored = await settledThread(token, threadId);
    const search = toolPart(stored.messages.at(-1), "jira_search_issues");
    assert.equal(search.state, "output-available");
    const summary = JSON.stringify(search.output).slice(0, 79) + "…";
    await answer.locator(".ochat-tool", { hasText: "jira_search_issues" }).getByText(summary).waitFor();

    await answer.getByRole("button", { name: "Copy message" }).click();
    await answer.getByRole("button", { name: "Copied" }).waitFor();
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      "Let me look that up in Jira.\n\nJira has 2 open issues: ORV-101 and ORV-117.",
    );
    await page.close();
  });

  it("asking every time: the run pauses on the approval card, and approving runs the tool and continues", async () => {
    const { page, token, threadId, card } = await pausedOnApproval();
    assert.equal(await card.locator(".ochat-tool-name").innerText(), "jira_create_issue");
    assert.match(await card.innerText(), /Create issue/);
    const answer = assistantMessages(page).last();
    await answer.getByRole("button", { name: "Needs your approval · paused at step 1" }).waitFor();

    await card.getByRole("button", { name: "Approve & Run" }).click();
    await answer.getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await answer.getByText(CREATED_TEXT).innerHTML(), "Done: created <strong>ORV-142</strong>.");
    assert.equal(await card.count(), 0);

    // A decision posted while the paused turn still saves is refused as not ready (409) and posted again;
    // once accepted, it is never posted again.
    const decisions = (await chatRequestLog())
      .filter(({ method, path }) => method === "POST" && path.includes("/approvals/"))
      .map(({ status }) => status);
    assert.deepEqual(decisions, [...decisions.slice(1).map(() => 409), 200]);
    const posts = (await chatRequests()).filter((request) => request.startsWith("POST "));
    const messages = `POST /chat/threads/${threadId}/messages`;
    assert.deepEqual(posts.map((request) => request.replace(/\/approvals\/[^/]+$/, "/approvals/<id>")), [
      "POST /chat/threads",
      messages,
      `POST /chat/threads/${threadId}/approvals/<id>`,
      messages,
    ]);
    const stored = await settledThread(token, threadId);
    assert.equal(stored.thread.approvalMode, "ask");
    const call = toolPart(stored.messages.at(-1), "jira_create_issue");
    assert.equal(call.state, "output-available");
    assert.equal(call.approval.approved, true);
    await page.close();
  });

  it("rejecting with a reason skips the tool and shows the reason under the call", async () => {
    const { page, token, threadId, card } = await pausedOnApproval();
    await card.getByRole("button", { name: "Reject…" }).click({ timeout: TURN_TIMEOUT_MS });
    const reason = card.getByRole("textbox", { name: "Reason for rejecting" });
    assert.equal(await reason.getAttribute("placeholder"), "Add a reason (optional)…");
    await reason.fill("  Wrong project  ");
    await card.getByRole("button", { name: "Reject", exact: true }).click();

    const answer = assistantMessages(page).last();
    await answer.getByText("Understood, I did not create the issue.").waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await card.count(), 0);
    await answer.getByRole("button", { name: /\d+ steps?$/ }).click();
    const rejected = answer.locator(".ochat-tool", { hasText: "Rejected by you · not run" });
    await rejected.getByRole("button").click();
    assert.match(await rejected.innerText(), /jira_create_issue[\s\S]*Your reason\s+Wrong project/);

    const call = toolPart((await settledThread(token, threadId)).messages.at(-1), "jira_create_issue");
    assert.equal(call.state, "output-denied");
    assert.deepEqual([call.approval.approved, call.approval.reason], [false, "Wrong project"]);
    await page.close();
  });

  it("auto-approving reads runs a lookup without a card but still asks before a write", async () => {
    const { page } = await signedInPage();
    await chooseApprovalLevel(page, "Auto-approve reads");
    await send(newChatInput(page), "please lookup the open issues");
    const threadId = await openThreadId(page);
    const answer = assistantMessages(page).last();
    await answer.getByText("Jira has 2 open issues: ORV-101 and ORV-117.").waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await approvalCard(page).count(), 0);

    await send(replyInput(page), "now create an issue for the timeouts");
    await approvalCard(page).waitFor({ timeout: TURN_TIMEOUT_MS });
    const messages = `POST /chat/threads/${threadId}/messages`;
    assert.deepEqual((await chatRequests()).filter((request) => request.startsWith("POST ")), [
      "POST /chat/threads",
      messages,
      messages,
    ]);
    // The card takes focus when it shows, so Enter approves it.
    await page.keyboard.press("Enter");
    await answer.getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await approvalCard(page).count(), 0);
    await page.close();
  });

  it("full access runs a write without a card and shows its banner until dismissed", async () => {
    const { page, token } = await signedInPage();
    await chooseApprovalLevel(page, "Full access");
    const banner = page.getByRole("region", { name: "Full access is on for this thread" });
    await banner.waitFor();
    assert.equal(
      await banner.locator("p").innerText(),
      "Orvia can run every action (reads, writes, and sends) without pausing for your approval. " +
        "Change this anytime with the control below.",
    );
    const threadId = await createsIssueWithoutCard(page, "please create an issue for the timeouts");
    assert.equal((await settledThread(token, threadId)).thread.approvalMode, "all");

    await banner.getByRole("button", { name: "Got it, dismiss" }).click();
    await banner.waitFor({ state: "detached" });
    await page.close();
  });

  it("approving and always allowing a tool lets the next chat run it without a card", async () => {
    const { page, token } = await askToCreateIssue();
    const card = approvalCard(page);
    const caret = card.getByRole("button", { name: "Approve options — always allow this tool" });
    await caret.click({ timeout: TURN_TIMEOUT_MS });
    const always = "Approve and always allow jira_create_issue in every conversation";
    await card.getByRole("menuitem", { name: always }).click();
    await assistantMessages(page).last().getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
    const { toolPermissions } = await asUser(token, "GET", "/chat/tool-permissions");
    assert.deepEqual(
      toolPermissions.map(({ toolName, effect }) => [toolName, effect]),
      [["jira_create_issue", "allow"]],
    );

    await page.getByRole("button", { name: "New Chat" }).click();
    await page.waitForURL((url) => url.pathname === "/");
    await page.getByRole("button", { name: "Action approvals: Ask every time" }).waitFor();
    await gateway.control("DELETE", "/__test/requests");
    await createsIssueWithoutCard(page, "please create another issue");
    await page.close();
  });

  it("a reader scrolled up in a long thread stays where they are while an answer streams", async () => {
    const oid = await gateway.seedPerson({ displayName: "Ines Park" });
    const token = await gateway.tokenFor(oid);
    const [threadId] = (
      await gateway.control("POST", "/__test/seed", { chatThreads: [{ oid, title: "Long thread", generate: 60 }] })
    ).chatThreads;
    await browser.context.clearCookies();
    await addSessionCookie(browser.context, gateway.site, token);
    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/c/${encodeURIComponent(threadId)}`);
    await replyInput(page).waitFor();
    const viewport = page.locator(".ochat-viewport");
    await viewport.evaluate((element) => (element.scrollTop = element.scrollHeight / 2));
    // Where each message in sight sits in the viewport, by its place in the transcript.
    const inSight = () =>
      viewport.evaluate((element) => {
        const frame = element.getBoundingClientRect();
        return [...element.children].flatMap((row, index) => {
          const { top, bottom } = row.getBoundingClientRect();
          return bottom > frame.top && top < frame.bottom ? [[index, Math.round(top - frame.top)]] : [];
        });
      });
    const before = await inSight();
    assert.ok(before.length > 0);

    await send(replyInput(page), "tell me something long");
    const stop = page.getByRole("button", { name: "Stop" });
    await stop.waitFor({ timeout: TURN_TIMEOUT_MS });
    for (let look = 0; look < 5 && (await stop.count()) > 0; look += 1) {
      assert.deepEqual(await inSight(), before);
      await page.waitForTimeout(150);
    }
    await page.close();
  });

  /** Sends the `long` prompt and waits until the gateway runs its turn. */
  async function startLongTurn(page, token) {
    await send(newChatInput(page), "tell me something long");
    const threadId = await openThreadId(page);
    const deadline = Date.now() + TURN_TIMEOUT_MS;
    for (;;) {
      const { liveTurn } = await asUser(token, "GET", `/chat/threads/${encodeURIComponent(threadId)}`);
      if (liveTurn) return { threadId, turnId: liveTurn.turnId };
      if (Date.now() > deadline) assert.fail("the long turn did not start");
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  /** Waits until the page shows the stored answer, once, as the thread's only assistant message. */
  async function showsStoredAnswer(page, token, threadId) {
    const stored = await settledThread(token, threadId);
    const storedText = stored.messages
      .at(-1)
      .parts.filter((part) => part.type === "text")
      .map((part) => part.text)
      .join("");
    assert.equal(storedText.trim(), LONG_ANSWER);
    const answer = assistantMessages(page);
    const deadline = Date.now() + TURN_TIMEOUT_MS;
    let shown = "";
    while (Date.now() < deadline) {
      shown = (await answer.locator(".ochat-markdown").allInnerTexts()).join("\n").trim();
      if (shown === LONG_ANSWER) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(shown, LONG_ANSWER);
    assert.equal(await answer.count(), 1);
    assert.equal(await page.locator(".ochat-message-user").count(), 1);
  }

  const followCases = [
    { name: "follows the live turn after a reload", drop: null, connections: 1 },
    { name: "reconnects a followed stream that drops", drop: 40, connections: 2 },
  ];
  for (const { name, drop, connections } of followCases) {
    it(`${name} and shows the answer exactly once`, async () => {
      const { page, token } = await signedInPage();
      const { threadId, turnId } = await startLongTurn(page, token);
      const events = `GET /chat/threads/${threadId}/turns/${turnId}/events`;
      if (drop !== null) await addFault({ method: "GET", path: events.slice(4), dropAfterEvents: drop });
      await page.reload();
      await showsStoredAnswer(page, token, threadId);
      assert.equal((await chatRequests()).filter((request) => request === events).length, connections);
      await page.close();
    });
  }

  const lostStreamCases = [
    {
      // The followed stream breaks late in the turn, then every reconnect breaks at once.
      name: "after most of the answer arrived",
      breaks: [{ dropAfterEvents: 500 }, { dropAfterEvents: 0, count: 100 }],
    },
    {
      name: "before any of the answer arrived",
      breaks: [{ dropAfterEvents: 0, count: 100 }],
    },
  ];
  for (const { name, breaks } of lostStreamCases) {
    it(`a followed stream lost ${name}: the error card once reconnects are spent, then Retry`, async () => {
      const { page, token } = await signedInPage();
      const { threadId, turnId } = await startLongTurn(page, token);
      const events = `/chat/threads/${threadId}/turns/${turnId}/events`;
      for (const rule of breaks) await addFault({ method: "GET", path: events, ...rule });
      await page.reload();
      const error = page.locator(".ochat-thread").getByRole("alert");
      await error.waitFor({ timeout: TURN_TIMEOUT_MS });
      assert.deepEqual((await error.innerText()).split("\n\n"), [
        "The response was interrupted.",
        "Orvia may have finished some of this work. Retry to load what was saved or continue where it stopped.",
        "Retry",
      ]);
      // The first connection and the four reconnects of the budget.
      assert.equal((await chatRequests()).filter((request) => request === `GET ${events}`).length, 5);

      await gateway.control("DELETE", "/__test/faults");
      await error.getByRole("button", { name: "Retry" }).click();
      await showsStoredAnswer(page, token, threadId);
      await error.waitFor({ state: "detached" });
      await page.close();
    });
  }

  it("a user turn whose answer stream is cut off is followed from where it broke, into the same answer", async () => {
    const { page, token } = await signedInPage();
    await addFault({ method: "POST", path: "/chat/threads/*/messages", dropAfterEvents: 40 });
    const { threadId, turnId } = await startLongTurn(page, token);
    await showsStoredAnswer(page, token, threadId);
    const requests = await chatRequests();
    assert.deepEqual(
      requests.filter((request) => request.includes(`/chat/threads/${threadId}/`)),
      [`POST /chat/threads/${threadId}/messages`, `GET /chat/threads/${threadId}/turns/${turnId}/events`],
    );
    assert.equal(await page.locator(".ochat-thread").getByRole("alert").count(), 0);
    await page.close();
  });

  it("a thread left between an approval and its continuation continues once when it is opened again", async () => {
    const { page, token } = await askToCreateIssue();
    const threadId = await openThreadId(page);
    await approvalCard(page).waitFor({ timeout: TURN_TIMEOUT_MS });
    await page.close();
    // Decided from elsewhere (the page closed right after its decision was accepted): nothing continued it.
    const waiting = await storedCall(token, threadId, "jira_create_issue");
    await decide(token, threadId, waiting.approval.id, true);
    await gateway.control("DELETE", "/__test/requests");

    const reopened = await browser.context.newPage();
    await reopened.goto(`${gateway.site}/c/${encodeURIComponent(threadId)}`);
    const answer = assistantMessages(reopened).last();
    await answer.getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
    const call = toolPart((await settledThread(token, threadId)).messages.at(-1), "jira_create_issue");
    assert.equal(call.state, "output-available");
    assert.deepEqual(
      (await chatRequests()).filter((request) => request.startsWith("POST ")),
      [`POST /chat/threads/${threadId}/messages`],
    );
    await reopened.close();
  });

  it("an approval a newer message passed over shows as not run once its decision is refused", async () => {
    const { page, token, threadId, card } = await pausedOnApproval();
    // Another tab sends a message past the undecided approval; the gateway expires it.
    await storedCall(token, threadId, "jira_create_issue");
    await sendFromElsewhere(token, threadId, "never mind, tell me a joke");
    await card.getByRole("button", { name: "Approve & Run" }).click();
    // Refused as expired: the stored thread is read back, with the other tab's message and answer.
    await page.getByText("never mind, tell me a joke").waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await card.count(), 0);
    await replyInput(page).waitFor();
    const passed = assistantMessages(page).first();
    await passed.getByRole("button", { name: /\d+ steps?$/ }).click();
    await passed.locator(".ochat-tool", { hasText: "Not run · a newer message was sent" }).waitFor();
    assert.equal(await passed.getByRole("button", { name: /Approve/ }).count(), 0);
    await page.close();
  });

  const unauthorizedCases = [
    {
      name: "the thread list",
      fault: { method: "GET", path: "/chat/threads", status: 401 },
      act: (page) => page.reload(),
    },
    {
      name: "a message",
      fault: { method: "POST", path: "/chat/threads/*/messages", status: 401 },
      act: (page) => send(newChatInput(page), "hello there"),
    },
  ];
  for (const { name, fault, act } of unauthorizedCases) {
    it(`a 401 answer to ${name} sends the user to sign in with the expired notice`, async () => {
      const { page } = await signedInPage();
      await addFault(fault);
      await act(page);
      await page.locator("[data-login-surface]").waitFor({ state: "visible", timeout: TURN_TIMEOUT_MS });
      assert.equal(
        await page.locator("[data-login-expired]").innerText(),
        "Your session expired. Sign in again to pick up where you left off.",
      );
      const cookies = await browser.context.cookies(gateway.site);
      assert.equal(cookies.some((cookie) => cookie.name === "orvia_studio_token"), false);
      assert.equal(await page.locator("#studio-root").innerHTML(), "");
      await page.close();
    });
  }
});

describe("Stop against a slowly paced assistant", () => {
  // Slow enough that a tool call waits for its result for about a second.
  let slow;
  before(async () => {
    slow = await startGateway({ tokenRate: 4 });
  });
  after(async () => {
    await slow?.close();
  });

  async function slowRequests() {
    const { requests } = await slow.control("GET", "/__test/requests");
    return requests
      .filter((request) => request.method !== "OPTIONS" && request.path.startsWith("/chat/") && request.status < 400)
      .map((request) => `${request.method} ${request.path}`);
  }

  async function slowThread(token, threadId) {
    const response = await fetch(`${slow.api}/chat/threads/${encodeURIComponent(threadId)}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    return response.json();
  }

  /** A new person signed in on the slow gateway's site, on a fresh tab at "/". */
  async function slowPage() {
    const oid = await slow.seedPerson({ displayName: "Sam Ortiz" });
    const token = await slow.tokenFor(oid);
    await addSessionCookie(browser.context, slow.site, token);
    const page = await browser.context.newPage();
    await page.goto(slow.site + "/");
    await newChatInput(page).waitFor();
    await page.getByText("Loading threads…").waitFor({ state: "hidden" });
    return { page, token };
  }

  it("Retry after an approved run's continuation stream broke once its text had begun shows its answer once", async () => {
    const { page, token } = await slowPage();
    await chooseApprovalLevel(page, "Ask every time");
    await send(newChatInput(page), "please create an issue for the timeouts");
    const threadId = await openThreadId(page);
    const card = approvalCard(page);
    await card.waitFor({ timeout: TURN_TIMEOUT_MS });
    // The continuation's answer breaks once its text has begun, and so does every follow of it until the faults go.
    await slow.control("POST", "/__test/faults", { method: "POST", path: `/chat/threads/${threadId}/messages`, dropAfterEvents: 7 });
    await slow.control("POST", "/__test/faults", { method: "GET", path: `/chat/threads/${threadId}/turns/*/events`, status: 503, count: 100 });
    await card.getByRole("button", { name: "Approve & Run" }).click();
    const error = page.locator(".ochat-thread").getByRole("alert");
    await error.waitFor({ timeout: TURN_TIMEOUT_MS });
    // The client tries the follow again within its waits first, so the turn has usually ended by now.
    await slow.control("DELETE", "/__test/faults");
    await error.getByRole("button", { name: "Retry" }).click();
    const answer = assistantMessages(page).last();
    await answer.getByText(CREATED_TEXT).waitFor({ timeout: TURN_TIMEOUT_MS });
    await error.waitFor({ state: "detached" });
    let detail = await slowThread(token, threadId);
    for (let wait = 0; detail.liveTurn && wait < 100; wait += 1) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      detail = await slowThread(token, threadId);
    }
    const storedText = detail.messages
      .at(-1)
      .parts.filter((part) => part.type === "text")
      .map((part) => part.text.replaceAll("**", ""))
      .join("\n\n");
    assert.equal((await answer.locator(".ochat-markdown").allInnerTexts()).join("\n\n"), storedText);
    assert.equal(await assistantMessages(page).count(), 1);
    const { runs } = await slow.control("GET", `/__test/chat/tool-runs?threadId=${encodeURIComponent(threadId)}`);
    assert.deepEqual(runs.map(({ toolName, count }) => [toolName, count]), [["jira_create_issue", 1]]);
    await page.close();
  });

  it("Stop while a tool call runs stops the turn on the gateway, shows the call stopped and leaves the composer free", async () => {
    const { page, token } = await slowPage();
    await send(newChatInput(page), "please lookup the open issues");
    const answer = assistantMessages(page).last();
    await answer.locator(".ochat-tool-running", { hasText: "jira_search_issues" }).waitFor({ timeout: TURN_TIMEOUT_MS });
    await page.getByRole("button", { name: "Stop" }).click();

    // At once: no approval card for a call nobody can decide, and the composer takes the next message.
    await replyInput(page).waitFor();
    assert.equal(await approvalCard(page).count(), 0);
    // Reasoning, then the search: the search's run is the last.
    await answer.getByRole("button", { name: /\d+ steps?$/ }).last().click();
    await answer.locator(".ochat-tool", { hasText: "jira_search_issues" }).getByText("Tool call failed").waitFor();

    await page.waitForURL((url) => url.pathname.startsWith("/c/"));
    const threadId = decodeURIComponent(new URL(page.url()).pathname.slice("/c/".length));
    const detail = await slowThread(token, threadId);
    assert.equal(detail.liveTurn, null);
    const call = toolPart(detail.messages.at(-1), "jira_search_issues");
    assert.deepEqual([call.state, call.errorText], ["output-error", "Stopped before it finished."]);
    assert.ok((await slowRequests()).some((request) => /^POST \/chat\/threads\/[^/]+\/turns\/[^/]+\/stop$/.test(request)));

    await send(replyInput(page), "thanks");
    await page.getByRole("button", { name: "Stop" }).waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await page.locator(".ochat-thread").getByRole("alert").count(), 0);
    await page.getByRole("button", { name: "Stop" }).click();
    await page.close();
  });
});
