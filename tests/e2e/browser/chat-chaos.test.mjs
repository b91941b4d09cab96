// A seeded chaos soak of chat turns in Debian's Chromium against orvia-gateway: random sends,
// approvals, rejections, answers, reloads, dropped streams, Stop and kill -9 of the gateway at random
// moments. After every run the page and the gateway's stored state must show that every approved call
// ran exactly once and every rejected one never, that nothing appears twice or is lost, and that the
// thread is still usable.
//
//   ORVIA_CHAOS_RUNS=1000 ORVIA_CHAOS_SEED=random node --test tests/e2e/browser/chat-chaos.test.mjs
//
// A failing run prints its seed; ORVIA_CHAOS_SEED=<that seed> ORVIA_CHAOS_RUNS=1 replays it alone.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { buildProtocolPage, chatGatewayReads, pageState, shape, waitForState } from "./chat-protocol-page.mjs";
import { launchBrowser, startGateway } from "./harness.mjs";

// The short mode that every test run takes replays the same seeds each time; a soak for new ground names
// other seeds (ORVIA_CHAOS_SEED=random picks them).
const RUNS = Number(process.env.ORVIA_CHAOS_RUNS ?? 100);
const SEED_SETTING = process.env.ORVIA_CHAOS_SEED ?? "1";
const FIRST_SEED = SEED_SETTING === "random" ? Math.floor(Math.random() * 2 ** 31) : Number(SEED_SETTING);
const ACTIONS_PER_RUN = [3, 8];
const SETTLE_TIMEOUT_MS = 30000;
// Fast enough for many runs, slow enough that a reload or Stop lands inside a turn.
const TOKEN_RATE = 600;

const PROMPTS = [
  "hello there",
  "please create an issue for the outage",
  "lookup the login bug",
  "compare the two trackers",
  "ask me which team owns it",
  "think about the plan",
  "tell me something long",
  "this will fail",
];

/** mulberry32: a small seeded generator, so a run replays from its seed. */
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (low, high) => low + Math.floor(next() * (high - low + 1)),
    pick: (items) => items[Math.floor(next() * items.length)],
    chance: (p) => next() < p,
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The page keeps its own id for a user message it sent; the gateway stores it under one of its own.
const comparable = (message) =>
  message.role === "user" ? { role: "user", text: message.parts.map((part) => part.text ?? "").join("") } : shape(message);
const busy = (state) => state.status === "submitted" || state.status === "streaming";
const toolParts = (message) => message.parts.filter((part) => typeof part.toolCallId === "string");

/** Calls of the last assistant message that wait for a decision the user can still make. */
function waitingApprovals(state) {
  const last = state.messages.at(-1);
  if (last?.role !== "assistant") return [];
  return toolParts(last).filter(
    (part) => part.state === "approval-requested" && part.approval?.approved === undefined && part.approval?.resolution === undefined,
  );
}

function waitingQuestion(state) {
  const last = state.messages.at(-1);
  if (last?.role !== "assistant") return null;
  const part = toolParts(last).find((p) => p.type === "tool-ask_human" && p.state === "input-available");
  return part ? { messageId: last.id, part } : null;
}

let gateway;
let browser;
let token;
let protocolPage;
let reads;

async function toolRuns(threadId) {
  const response = await fetch(`${gateway.api}/__test/chat/tool-runs?threadId=${encodeURIComponent(threadId)}`);
  assert.equal(response.status, 200, "the gateway lists the tool runs of a thread");
  const runs = new Map();
  for (const run of (await response.json()).runs) runs.set(run.callId, run.count);
  return runs;
}

async function openThread(page, threadId) {
  await page.evaluate(({ api, token, threadId }) => window.chatProtocol.open(api, token, threadId), {
    api: gateway.api,
    token,
    threadId,
  });
}

async function reload(page, threadId) {
  await page.reload();
  await protocolPage.load(page);
  await openThread(page, threadId);
}

/** Waits until the page is idle and the gateway runs no turn of the thread, both for a while. */
async function settle(page) {
  const deadline = Date.now() + SETTLE_TIMEOUT_MS;
  let quietSince = null;
  for (;;) {
    const state = await pageState(page);
    const stored = state.threadId ? await reads.storedThread(state.threadId) : null;
    const quiet = !busy(state) && !stored?.liveTurn;
    if (!quiet) quietSince = null;
    else if (quietSince === null) quietSince = Date.now();
    // Longer than a follow's first reconnect wait and the live-turn poll's first delay.
    else if (Date.now() - quietSince > 800) return { state, stored };
    if (Date.now() > deadline) assert.fail(`the conversation did not settle: ${JSON.stringify(state).slice(0, 1500)}`);
    await sleep(100);
  }
}

/** One seeded run on a new thread; returns the actions taken, for the failure message. */
async function chaosRun(seed) {
  const random = generator(seed);
  const log = [];
  const approved = new Set();
  const rejected = new Set();
  // A run replays from its seed alone: no fault left by the run before it.
  assert.equal((await fetch(`${gateway.api}/__test/faults`, { method: "DELETE" })).status, 200);
  const page = await protocolPage.open(browser.context, gateway.site);
  try {
    await openThread(page, null);
    await page.evaluate((text) => window.chatProtocol.send(text), "hello there");
    log.push("send hello there");
    await waitForState(page, (s) => s.threadId !== null, "the new thread");

    const actions = random.int(...ACTIONS_PER_RUN);
    for (let index = 0; index < actions; index++) {
      await sleep(random.int(0, 400));
      const state = await pageState(page);
      const threadId = state.threadId;
      const approvals = waitingApprovals(state);
      const question = waitingQuestion(state);
      const roll = random.next();
      if (roll < 0.08) {
        log.push("crash and restart the gateway");
        await gateway.crashAndRestart();
      } else if (roll < 0.18) {
        log.push("reload");
        await reload(page, threadId);
      } else if (roll < 0.26) {
        const events = random.int(1, 30);
        log.push(`cut the next streams after ${events} events`);
        await reads.cutNextEventStream(events, "/chat/threads/*");
      } else if (roll < 0.36 && busy(state)) {
        log.push("stop");
        await page.evaluate(() => window.chatProtocol.stop());
      } else if (approvals.length > 0 && roll < 0.8) {
        const call = random.pick(approvals);
        const approve = random.chance(0.65);
        // Sometimes the page is gone right after the gateway took the decision, before it went on.
        const leave = random.chance(0.2);
        const outcome = await page.evaluate(
          ({ id, approve, reason, leave }) => window.chatProtocol.decide(id, approve, reason, !leave),
          { id: call.approval.id, approve, reason: call.approval.reason, leave },
        );
        log.push(`${approve ? "approve" : "reject"} ${call.toolCallId}${leave ? " and reload" : ""}: ${outcome.ok ? "taken" : outcome.error}`);
        if (outcome.ok) (approve ? approved : rejected).add(call.toolCallId);
        if (leave) await reload(page, threadId);
      } else if (question && roll < 0.8) {
        const outcome = await page.evaluate(
          ({ messageId, part }) => window.chatProtocol.answer(messageId, part.toolCallId, part.input),
          question,
        );
        log.push(`answer ${question.part.toolCallId}: ${outcome.ok ? "taken" : outcome.error}`);
      } else if (!busy(state)) {
        const text = random.pick(PROMPTS);
        log.push(`send ${text}`);
        await page.evaluate((text) => window.chatProtocol.send(text), text);
      } else {
        log.push("wait");
      }
    }

    // The end of a run, as a user would finish: whatever is still open is left, and one more message
    // must be answered. Before that, what the page shows must be what the gateway stored.
    const { state, stored } = await settle(page);
    const threadId = state.threadId;
    if (state.status !== "error") {
      assert.deepEqual(state.messages.map(comparable), stored.messages.map(comparable), "the page shows what the gateway stored");
      // Nothing decided is left waiting for a message the user may never send, unless another call of
      // the same step still waits for its decision.
      const runs = await toolRuns(threadId);
      const stillWaiting = new Set(
        stored.messages.flatMap((message) => {
          const calls = toolParts(message);
          const undecided = calls.some((part) => part.state === "approval-requested" && part.approval?.resolution === undefined);
          return undecided ? calls.map((part) => part.toolCallId) : [];
        }),
      );
      for (const callId of approved) {
        if (!stillWaiting.has(callId)) assert.equal(runs.get(callId), 1, `approved call ${callId} ran once without another message`);
      }
    } else {
      log.push("reload after the error");
      await reload(page, threadId);
      await settle(page);
    }

    log.push("send a last message");
    await page.evaluate(() => window.chatProtocol.send("hello once more"));
    const final = await waitForState(
      page,
      (s) => !busy(s) && s.messages.at(-1)?.role === "assistant" && s.messages.at(-2)?.parts.some((p) => p.text === "hello once more"),
      "the answer to a last message",
      SETTLE_TIMEOUT_MS,
    );
    assert.equal(final.error, null, "the thread is usable: a new message is answered");
    const end = await settle(page);
    assert.deepEqual(end.state.messages.map(comparable), end.stored.messages.map(comparable), "the page and the gateway agree at the end");

    const runs = await toolRuns(threadId);
    for (const callId of approved) assert.equal(runs.get(callId), 1, `approved call ${callId} ran exactly once`);
    for (const callId of rejected) assert.equal(runs.get(callId), undefined, `rejected call ${callId} never ran`);
    for (const [callId, count] of runs) assert.equal(count, 1, `call ${callId} ran once`);

    for (const message of end.stored.messages) {
      const calls = toolParts(message).map((part) => part.toolCallId);
      assert.equal(new Set(calls).size, calls.length, `no call appears twice in ${message.id}`);
    }
    const ids = end.stored.messages.map((message) => message.id);
    assert.equal(new Set(ids).size, ids.length, "no message appears twice");
    const sends = log.filter((entry) => entry.startsWith("send ")).length;
    const userMessages = end.stored.messages.filter((message) => message.role === "user").length;
    assert.ok(userMessages <= sends, `no message was sent twice: ${userMessages} stored for ${sends} sends`);
    return log;
  } catch (error) {
    const requests = await pageState(page).then((state) => state.requests.slice(-12).join("\n"), () => "");
    error.message = `run with seed ${seed} failed after: ${log.join("; ")}\n${error.message}\nlast requests:\n${requests}`;
    throw error;
  } finally {
    await page.close();
  }
}

before(async () => {
  protocolPage = await buildProtocolPage();
  gateway = await startGateway({ tokenRate: TOKEN_RATE });
  browser = await launchBrowser();
  const oid = await gateway.seedPerson({ displayName: "Chaos Tester" });
  token = await gateway.tokenFor(oid);
  reads = chatGatewayReads(gateway, token);
});

after(async () => {
  await browser?.close();
  await gateway?.close();
  protocolPage?.close();
});

describe("chat turns under chaos", () => {
  it(`${RUNS} seeded runs from seed ${FIRST_SEED} keep every invariant`, async (t) => {
    const started = Date.now();
    const failures = [];
    for (let run = 0; run < RUNS; run++) {
      try {
        await chaosRun(FIRST_SEED + run);
      } catch (error) {
        failures.push(error);
      }
    }
    t.diagnostic(
      `chaos soak: ${RUNS} runs from seed ${FIRST_SEED}, ${failures.length} failed, in ${((Date.now() - started) / 1000).toFixed(1)} s`,
    );
    // Every failing run is reported, each with its seed, so that one soak shows all it found.
    assert.deepEqual(failures.map((error) => error.message), []);
  });
});
