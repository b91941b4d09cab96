// The chat client and turn session in Debian's Chromium against orvia-gateway: a streamed answer,
// an approval and its continuation, and a reload in the middle of a turn.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { build } from "vite";
import { launchBrowser, repoRoot, startGateway } from "./harness.mjs";

const TURN_TIMEOUT_MS = 15000;

let gateway;
let browser;
let token;
let bundleDir;

async function buildPage() {
  bundleDir = mkdtempSync(path.join(tmpdir(), "orvia-chat-protocol-"));
  await build({
    configFile: false,
    logLevel: "silent",
    root: repoRoot,
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      outDir: bundleDir,
      emptyOutDir: true,
      minify: false,
      lib: {
        entry: path.join(repoRoot, "tests/e2e/browser/chat-protocol.page.ts"),
        formats: ["es"],
        fileName: () => "page.js",
      },
    },
  });
}

/**
 * The bare test page: a plain document the gateway's site serves (a page from anywhere else may not
 * reach loopback), with the client bundle added as a module script.
 */
async function loadClient(page) {
  await page.addScriptTag({ type: "module", content: readFileSync(path.join(bundleDir, "page.js"), "utf8") });
  await page.waitForFunction(() => "chatProtocol" in window);
}

async function openPage() {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/robots.txt");
  await loadClient(page);
  return page;
}

const state = (page) => page.evaluate(() => window.chatProtocol.state());

async function waitForState(page, predicate, what) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const current = await state(page);
    if (predicate(current)) return current;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(current).slice(0, 2000)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function storedThread(threadId) {
  const response = await fetch(`${gateway.api}/chat/threads/${encodeURIComponent(threadId)}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  assert.equal(response.status, 200);
  return response.json();
}

/** The stored thread once no turn runs any more. */
async function settledThread(threadId) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const thread = await storedThread(threadId);
    if (!thread.liveTurn) return thread;
    if (Date.now() > deadline) assert.fail(`turn ${thread.liveTurn.turnId} did not end`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** The next followed event stream is cut after `events` frames, without "[DONE]"; its turn runs on. */
async function cutNextEventStream(events) {
  const response = await fetch(`${gateway.api}/__test/faults`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ path: "/chat/threads/*/turns/*/events", dropAfterEvents: events }),
  });
  assert.equal(response.status, 200);
}

const lastMessage = (current) => current.messages.at(-1);
const textOf = (message) => message.parts.filter((part) => part.type === "text").map((part) => part.text).join("");
/** What must agree between the client's assembly and the gateway's record of the same message. */
const shape = (message) => ({
  id: message.id,
  role: message.role,
  parts: message.parts
    .filter((part) => part.type !== "step-start")
    .map((part) => ({ type: part.type, state: part.state, text: part.text, output: part.output })),
});

before(async () => {
  await buildPage();
  gateway = await startGateway();
  browser = await launchBrowser();
  const oid = await gateway.seedPerson({ displayName: "Chat Protocol Tester" });
  token = await gateway.tokenFor(oid);
});

after(async () => {
  await browser?.close();
  await gateway?.close();
  if (bundleDir) rmSync(bundleDir, { recursive: true, force: true });
});

describe("chat protocol in the browser", () => {
  it("a new chat streams the answer, assembled exactly as the gateway stored it", async () => {
    const page = await openPage();
    await page.evaluate(({ api, token }) => window.chatProtocol.open(api, token, null), { api: gateway.api, token });
    await page.evaluate(() => window.chatProtocol.send("hello there"));
    const done = await waitForState(page, (s) => s.status === "ready" && lastMessage(s)?.role === "assistant", "the answer");

    assert.equal(done.error, null);
    assert.ok(done.statuses.includes("streaming"), `statuses ${done.statuses}`);
    assert.deepEqual(done.requests, ["POST /chat/threads", `POST /chat/threads/${done.threadId}/messages`]);
    assert.ok(textOf(lastMessage(done)).length > 0);
    const stored = await settledThread(done.threadId);
    assert.deepEqual(done.messages.map(shape).slice(1), stored.messages.map(shape).slice(1));
    assert.equal(textOf(stored.messages[0]), "hello there");
    await page.close();
  });

  it("an approved call continues the run once, in the same assistant message", async () => {
    const page = await openPage();
    await page.evaluate(({ api, token }) => window.chatProtocol.open(api, token, null), { api: gateway.api, token });
    await page.evaluate(() => window.chatProtocol.send("please create an issue for the outage"));
    const paused = await waitForState(
      page,
      (s) => s.status === "ready" && lastMessage(s)?.parts.some((part) => part.state === "approval-requested"),
      "the approval request",
    );
    const call = lastMessage(paused).parts.find((part) => part.state === "approval-requested");

    await page.evaluate((id) => window.chatProtocol.approve(id), call.approval.id);
    const continued = await waitForState(
      page,
      (s) =>
        s.status === "ready" &&
        lastMessage(s).parts.some((part) => part.toolCallId === call.toolCallId && part.state === "output-available") &&
        lastMessage(s).parts.at(-1).type === "text",
      "the continuation",
    );

    assert.equal(continued.error, null);
    const messagesPath = `POST /chat/threads/${continued.threadId}/messages`;
    assert.equal(continued.requests.filter((request) => request === messagesPath).length, 2, continued.requests.join("\n"));
    assert.deepEqual(continued.messages.map((message) => message.id), paused.messages.map((message) => message.id));
    const stored = await settledThread(continued.threadId);
    assert.deepEqual(continued.messages.map(shape).slice(1), stored.messages.map(shape).slice(1));
    await page.close();
  });

  for (const dropped of [false, true]) {
    it(`a reload in the middle of a turn follows it to the end${dropped ? ", across a dropped event stream," : ","} nothing duplicated or lost`, async () => {
      const page = await openPage();
      await page.evaluate(({ api, token }) => window.chatProtocol.open(api, token, null), { api: gateway.api, token });
      await page.evaluate(() => window.chatProtocol.send("tell me something long"));
      const midway = await waitForState(page, (s) => s.status === "streaming" && textOf(lastMessage(s)).length > 40, "some streamed text");

      if (dropped) await cutNextEventStream(5);
      await page.reload();
      await loadClient(page);
      const { liveTurnId } = await page.evaluate(
        ({ api, token, threadId }) => window.chatProtocol.open(api, token, threadId),
        { api: gateway.api, token, threadId: midway.threadId },
      );
      assert.ok(liveTurnId, "the turn was still running after the reload");
      const followed = await waitForState(
        page,
        (s) => s.status === "ready" && lastMessage(s)?.role === "assistant" && lastMessage(s).parts.some((p) => p.state === "done"),
        "the followed turn",
      );

      assert.equal(followed.error, null);
      assert.ok(followed.requests.includes(`GET /chat/threads/${midway.threadId}/turns/${encodeURIComponent(liveTurnId)}/events`), followed.requests.join("\n"));
      const stored = await settledThread(midway.threadId);
      assert.deepEqual(followed.messages.map(shape), stored.messages.map(shape));
      assert.equal(followed.messages.filter((message) => message.role === "user").length, 1);
      assert.ok(textOf(lastMessage(followed)).startsWith(textOf(lastMessage(midway))));
      // Frames the browser received but the page had not read yet are lost with the connection, so the
      // reconnect may start from the beginning; either way the result must match the stored turn.
      const connections = followed.requests.filter((request) => /\/turns\/[^/]+\/events(\?after=\d+)?$/.test(request));
      assert.equal(connections.length, dropped ? 2 : 1, followed.requests.join("\n"));
      await page.close();
    });
  }
});
