// The chat client and turn session in Debian's Chromium against orvia-gateway: a streamed answer,
// an approval and its continuation, and a reload in the middle of a turn.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { buildProtocolPage, chatGatewayReads, lastMessage, shape, textOf, waitForState } from "./chat-protocol-page.mjs";
import { launchBrowser, startGateway } from "./harness.mjs";

let gateway;
let browser;
let token;
let protocolPage;
let settledThread;
let cutNextEventStream;

const loadClient = (page) => protocolPage.load(page);
const openPage = () => protocolPage.open(browser.context, gateway.site);

before(async () => {
  protocolPage = await buildProtocolPage();
  gateway = await startGateway();
  browser = await launchBrowser();
  const oid = await gateway.seedPerson({ displayName: "Chat Protocol Tester" });
  token = await gateway.tokenFor(oid);
  ({ settledThread, cutNextEventStream } = chatGatewayReads(gateway, token));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
  protocolPage?.close();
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
