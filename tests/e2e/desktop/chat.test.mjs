// One conversation in the real window: a write that asks, approved on its card, and the answer that
// continues, with every chat call made by the desktop HTTP client rather than the web view.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { newChatComposer } from "./chat-helpers.mjs";
import { launch, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, gatewayControl, startSignedIn } from "./telemetry-helpers.mjs";

const TURN_TIMEOUT_MS = 30_000;
const ENTER = "\uE007";

async function gatewayRequests() {
  const response = await fetch(`${apiOrigin}/__test/requests`, { signal: AbortSignal.timeout(5000) });
  assert.equal(response.status, 200);
  return (await response.json()).requests;
}

// The assistant messages' texts and the approval card, read in one go.
const conversationState = `
  const card = document.querySelector('.ochat-approval-card');
  return {
    url: location.pathname,
    approvals: document.querySelector('[aria-label^="Action approvals: "]')?.getAttribute("aria-label") ?? null,
    card: card ? {
      heading: card.querySelector("h3")?.textContent,
      tool: card.querySelector(".ochat-tool-name")?.textContent,
    } : null,
    answers: [...document.querySelectorAll(".ochat-message-assistant .ochat-markdown")].map((node) => node.innerHTML),
  };`;

describe("desktop chat against orvia-gateway", () => {
  let gateway;
  const home = tempDir("orvia-e2e-chat-home-");

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
    rmSync(home, { recursive: true, force: true });
  });

  // Signs in, opens a new chat set to ask, sends a write and waits for its card; answers the thread's id.
  async function askForAWrite(app, displayName) {
    const token = await gateway.tokenFor(await gateway.seedPerson({ displayName }));
    await app.waitForDocument();
    // Telemetry stays out of the way: no first-run notice over the page, nothing installed in HOME.
    await startSignedIn(app, token, {
      "orvia.chat.approvalLevel": "ask",
      "orvia.telemetryNoticeSeen": "true",
      "orvia.telemetryOptOut": "true",
    });
    const input = await newChatComposer(app);
    assert.equal((await app.script(conversationState)).approvals, "Action approvals: Ask every time");
    await gatewayControl.clearRequests();
    await app.request("POST", `/session/${app.sessionId}/element/${input}/value`, {
      text: `please create an issue for the timeouts${ENTER}`,
    });

    const asked = await until("the approval card", async () => {
      const state = await app.script(conversationState);
      return state.card ? state : null;
    }, { timeout: TURN_TIMEOUT_MS });
    assert.deepEqual(asked.card, { heading: "Approval needed", tool: "jira_create_issue" });
    assert.match(asked.url, /^\/c\/[^/]+$/);
    return decodeURIComponent(asked.url.slice("/c/".length));
  }

  async function approveOnTheCard(app) {
    const approve = await app.request("POST", `/session/${app.sessionId}/element`, {
      using: "xpath",
      value: '//button[normalize-space()="Approve & Run"]',
    });
    await app.request("POST", `/session/${app.sessionId}/element/${Object.values(approve)[0]}/click`, {});
  }

  const continuedAnswer = (app) =>
    until("the continued answer", async () => {
      const state = await app.script(conversationState);
      return state.answers.includes("<p>Done: created <strong>ORV-142</strong>.</p>") ? state : null;
    }, { timeout: TURN_TIMEOUT_MS });

  const successfulPosts = async () =>
    (await gatewayRequests())
      .filter((request) => request.path.startsWith("/chat/threads") && request.method === "POST" && request.status < 400)
      .map((request) => `${request.method} ${request.path.replace(/\/approvals\/[^/]+$/, "/approvals/<id>")}`);

  test("a write asks on its card in a thread set to ask, and approving it lets the answer continue", async () => {
    const app = await launch({ env: { HOME: home } });
    try {
      const threadId = await askForAWrite(app, "Desk Chat Tester");
      await approveOnTheCard(app);
      const done = await continuedAnswer(app);
      assert.equal(done.card, null);

      assert.deepEqual(await successfulPosts(), [
        "POST /chat/threads",
        `POST /chat/threads/${threadId}/messages`,
        `POST /chat/threads/${threadId}/approvals/<id>`,
        `POST /chat/threads/${threadId}/messages`,
      ]);
      // The web view would send its Origin and preflight each call; the native client does neither.
      const chatCalls = (await gatewayRequests()).filter((request) => request.path.startsWith("/chat/threads"));
      const fromWebView = (request) =>
        request.method === "OPTIONS" || Object.keys(request.headers).some((name) => name.toLowerCase() === "origin");
      assert.deepEqual(chatCalls.filter(fromWebView), []);
    } finally {
      await app.stop();
    }
  });

  test("an approval decided just before the window reloads still runs, once, when the chat opens again", async () => {
    const app = await launch({ env: { HOME: home } });
    try {
      const threadId = await askForAWrite(app, "Desk Reload Tester");
      // The continuation after the decision never reaches the turn engine, as when the window goes away
      // between the two; the decision itself is stored.
      await gatewayControl.fail("POST", `/chat/threads/${threadId}/messages`, 503);
      await approveOnTheCard(app);
      await until("the failed continuation", async () =>
        (await gatewayRequests()).some((request) => request.path.endsWith("/messages") && request.status === 503),
      );
      await app.request("POST", `/session/${app.sessionId}/refresh`, {});
      await app.waitForDocument();

      const done = await continuedAnswer(app);
      assert.equal(done.card, null);
      const runs = await (await fetch(`${apiOrigin}/__test/chat/tool-runs?threadId=${encodeURIComponent(threadId)}`)).json();
      assert.deepEqual(runs.runs.map(({ toolName, count }) => ({ toolName, count })), [{ toolName: "jira_create_issue", count: 1 }]);
      assert.deepEqual(await successfulPosts(), [
        "POST /chat/threads",
        `POST /chat/threads/${threadId}/messages`,
        `POST /chat/threads/${threadId}/approvals/<id>`,
        `POST /chat/threads/${threadId}/messages`,
      ]);
    } finally {
      await gatewayControl.clearFaults();
      await app.stop();
    }
  });
});
