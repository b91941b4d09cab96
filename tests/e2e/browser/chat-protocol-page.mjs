// The bare chat-protocol page in the browser: the chat client and turn session bundled on their own
// (chat-protocol.page.ts), loaded into a plain document of the gateway's site, and read back as state.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "vite";
import { repoRoot } from "./harness.mjs";

export const TURN_TIMEOUT_MS = 15000;

/** Bundles the page once; `close` removes the bundle. */
export async function buildProtocolPage() {
  const bundleDir = mkdtempSync(path.join(tmpdir(), "orvia-chat-protocol-"));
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
  const script = readFileSync(path.join(bundleDir, "page.js"), "utf8");
  return {
    /** Adds the client to a page already showing a document of the gateway's site (anywhere else may not reach loopback). */
    async load(page) {
      await page.addScriptTag({ type: "module", content: script });
      await page.waitForFunction(() => "chatProtocol" in window);
    },
    /** A new tab on a plain document of the gateway's site, with the client loaded. */
    async open(context, site) {
      const page = await context.newPage();
      await page.goto(site + "/robots.txt");
      await this.load(page);
      return page;
    },
    close() {
      rmSync(bundleDir, { recursive: true, force: true });
    },
  };
}

export const pageState = (page) => page.evaluate(() => window.chatProtocol.state());

export async function waitForState(page, predicate, what, timeoutMs = TURN_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const current = await pageState(page);
    if (predicate(current)) return current;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(current).slice(0, 2000)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export const lastMessage = (current) => current.messages.at(-1);
export const textOf = (message) =>
  message.parts.filter((part) => part.type === "text").map((part) => part.text).join("");
/** What must agree between the client's assembly and the gateway's record of the same message. */
export const shape = (message) => ({
  id: message.id,
  role: message.role,
  parts: message.parts
    .filter((part) => part.type !== "step-start")
    .map((part) => ({ type: part.type, state: part.state, text: part.text, output: part.output })),
});

/** What the tests read from and do to the gateway's side of a conversation, as the signed-in user. */
export function chatGatewayReads(gateway, token) {
  async function storedThread(threadId) {
    const response = await fetch(`${gateway.api}/chat/threads/${encodeURIComponent(threadId)}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    assert.equal(response.status, 200);
    return response.json();
  }
  return {
    storedThread,
    /** The stored thread once no turn runs any more. */
    async settledThread(threadId, timeoutMs = TURN_TIMEOUT_MS) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const thread = await storedThread(threadId);
        if (!thread.liveTurn) return thread;
        if (Date.now() > deadline) assert.fail(`turn ${thread.liveTurn.turnId} did not end`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    /** The next followed event stream is cut after `events` frames, without "[DONE]"; its turn runs on. */
    async cutNextEventStream(events, streamPath = "/chat/threads/*/turns/*/events") {
      const response = await fetch(`${gateway.api}/__test/faults`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ path: streamPath, dropAfterEvents: events }),
      });
      assert.equal(response.status, 200);
    },
  };
}
