// The chat's interactive cards in Debian's Chromium against orvia-gateway's scripted assistant:
// a question of each answer type, refused answers, choice buttons, memory proposals, documents and
// skill drafts.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { startSignedIn } from "./harness.mjs";

const TURN_TIMEOUT_MS = 30000;

let gateway;
let browser;
let token;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Dana Reyes"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

beforeEach(async () => {
  await gateway.control("DELETE", "/__test/faults");
  await gateway.control("DELETE", "/__test/requests");
});

const newChatInput = (page) => page.getByRole("textbox", { name: "Ask a question or describe a task…" });
const questionCard = (page) => page.locator("form.ochat-question");

/** A new chat whose first message is `text`; answers the page and the new thread's id. */
async function newChat(text) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/");
  const input = newChatInput(page);
  await input.fill(text);
  await input.press("Enter");
  await page.waitForURL((url) => url.pathname.startsWith("/c/"), { timeout: TURN_TIMEOUT_MS });
  return { page, threadId: decodeURIComponent(new URL(page.url()).pathname.slice("/c/".length)) };
}

/** The question card once its answer can be sent (the binding loaded). */
async function openQuestion(text) {
  const chat = await newChat(text);
  const card = questionCard(chat.page);
  await card.locator("fieldset:not([disabled])").waitFor({ timeout: TURN_TIMEOUT_MS });
  return { ...chat, card };
}

/** "METHOD /path" of the calls on this thread that the gateway answered, oldest first. */
async function threadRequests(threadId, { accepted = true } = {}) {
  const { requests } = await gateway.control("GET", "/__test/requests");
  return requests
    .filter((request) => request.method === "POST" && request.path.includes(`/chat/threads/${threadId}/`))
    .filter((request) => !accepted || request.status < 400)
    .map((request) => `${request.method} ${request.path.replace(`/chat/threads/${threadId}`, "")}`);
}

async function settled(threadId) {
  const deadline = Date.now() + TURN_TIMEOUT_MS;
  for (;;) {
    const response = await fetch(`${gateway.api}/chat/threads/${encodeURIComponent(threadId)}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    const detail = await response.json();
    if (!detail.liveTurn) return detail;
    assert.ok(Date.now() < deadline, "the turn did not end");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const QUESTIONS = [
  ["choice", async (card) => card.getByLabel("Operations").check(), "OPS"],
  [
    "multi",
    async (card) => {
      await card.getByLabel("Engineering").check();
      await card.getByLabel("Security").check();
    },
    '["ENG","SEC"]',
  ],
  ["confirm", null, "true"],
  ["date", async (card) => card.getByLabel("Date").fill("2027-01-04"), "2027-01-04"],
  ["time", async (card) => card.getByLabel("Time").fill("09:30"), "09:30"],
  ["user", async (card) => card.getByLabel("Slack member ID").fill(" W12345 "), "W12345"],
  ["channel", async (card) => card.getByLabel("Slack channel ID").fill("C012AB3CD"), "C012AB3CD"],
  ["text", async (card) => card.getByLabel("Your answer").fill("  Ship it  "), "Ship it"],
  [
    "form",
    async (card) => {
      await card.getByLabel("Title (required)").fill("Disk full");
      await card.getByLabel("Urgent").check();
    },
    '{"title":"Disk full","urgent":true}',
  ],
];

describe("question and choice cards against the scripted assistant", () => {
  for (const [type, fill, used] of QUESTIONS) {
    it(`a ${type} question is answered and the run continues exactly once`, async () => {
      const { page, threadId, card } = await openQuestion(`ask me ${type}`);
      if (fill) {
        await fill(card);
        await card.getByRole("button", { name: "Send answer" }).click();
      } else {
        await card.getByRole("button", { name: "Yes" }).click();
      }
      const thanks = page.getByText(`Thanks, I will use ${used}.`);
      await thanks.waitFor({ timeout: TURN_TIMEOUT_MS });
      await settled(threadId);
      assert.equal(await thanks.count(), 1);
      assert.match(await page.locator(".ochat-widget--quiet").innerText(), /Answered: /);
      // The first message, the answer, and one continuation.
      const calls = (await threadRequests(threadId)).map((call) => call.replace(/\/answers\/.+$/, "/answers/<call>"));
      assert.deepEqual(calls, ["POST /messages", "POST /answers/<call>", "POST /messages"]);
      await page.close();
    });
  }

  it("an answer after a newer message shows the final expired text and no buttons", async () => {
    const { page, threadId, card } = await openQuestion("ask me");
    const response = await fetch(`${gateway.api}/chat/threads/${encodeURIComponent(threadId)}/messages`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify({ text: "never mind" }),
    });
    assert.match(await response.text(), /data: \[DONE\]/);
    await card.getByLabel("Orvia").check();
    await card.getByRole("button", { name: "Send answer" }).click();
    const alert = card.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.innerText(), "This question expired. Reload the chat to see the current question.");
    assert.equal(await card.getByRole("button").count(), 0);
    await page.close();
  });

  it("five busy answers in a row end with the busy text and keep the answer", async () => {
    const { page, threadId, card } = await openQuestion("ask me");
    await gateway.control("POST", "/__test/faults", {
      method: "POST",
      path: "/chat/threads/*/answers/*",
      status: 409,
      error: "thread busy",
      count: 5,
    });
    await card.getByLabel("Orvia").check();
    await card.getByRole("button", { name: "Send answer" }).click();
    const alert = card.getByRole("alert");
    await alert.waitFor({ timeout: 15000 });
    assert.equal(await alert.innerText(), "Orvia is still busy with this chat. Try again in a moment.");
    const answers = (await threadRequests(threadId, { accepted: false })).filter((call) => call.includes("/answers/"));
    assert.equal(answers.length, 5);
    assert.equal(await card.getByLabel("Orvia").isChecked(), true);
    await page.close();
  });

  it("a memory proposal is saved with its idempotency key, and a dismissal survives a reload", async () => {
    const saved = await newChat("please remember this");
    const card = saved.page.locator(".ochat-memory");
    await card.getByRole("button", { name: "Save" }).and(saved.page.locator(":enabled")).waitFor({ timeout: TURN_TIMEOUT_MS });
    const posted = saved.page.waitForRequest((request) => request.method() === "POST" && request.url().endsWith("/chat/me/memory"));
    await card.getByRole("button", { name: "Save" }).click();
    const body = (await posted).postDataJSON();
    await saved.page.getByText("Saved to your memory.").waitFor();
    assert.equal(body.text, "Prefers short answers");
    assert.equal(body.sourceThreadId, saved.threadId);
    assert.match(body.idempotencyKey, /^proposal:[A-Za-z0-9_-]{1,64}:[A-Za-z0-9_-]{43}$/);
    const response = await fetch(`${gateway.api}/chat/me/memory`, { headers: { Authorization: `Bearer ${token}` } });
    const rows = (await response.json()).memory.filter((row) => row.sourceThreadId === saved.threadId);
    assert.deepEqual(rows.map((row) => [row.text, row.proposedByModel]), [["Prefers short answers", true]]);
    await saved.page.close();

    const dismissed = await newChat("remember that too");
    await dismissed.page.locator(".ochat-memory").getByRole("button", { name: "Dismiss" }).click();
    await dismissed.page.getByText("Not saved to memory.").waitFor();
    await dismissed.page.reload();
    await dismissed.page.getByText("Not saved to memory.").waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.equal(await dismissed.page.locator(".ochat-memory").count(), 0);
    await dismissed.page.close();
  });

  it("an agent memory proposal in the agent's thread is saved to that agent's memory", async () => {
    const api = async (method, path, body) => {
      const response = await fetch(gateway.api + path, {
        method,
        headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
        body: body ? JSON.stringify(body) : undefined,
      });
      assert.ok(response.ok, `${method} ${path}: ${response.status}`);
      return response.json();
    };
    const { agent } = await api("POST", "/chat/agents", { name: "Release desk" });
    const { thread } = await api("POST", "/chat/threads", { agentId: agent.id });
    const page = await browser.context.newPage();
    await page.goto(`${gateway.site}/c/${thread.id}`);
    const input = page.getByRole("textbox", { name: "Ask a question or describe a task…" });
    await input.fill("a note for the agent please");
    await input.press("Enter");
    const card = page.locator(".ochat-memory");
    await card.getByText("Save to Release desk memory").waitFor({ timeout: TURN_TIMEOUT_MS });
    const save = card.getByRole("button", { name: "Save" });
    await save.and(page.locator(":enabled")).waitFor({ timeout: TURN_TIMEOUT_MS });
    const posted = page.waitForRequest((request) => request.method() === "POST" && request.url().endsWith(`/chat/agents/${agent.id}/memory`));
    await save.click();
    const body = (await posted).postDataJSON();
    await page.getByText("Saved to Release desk memory.").waitFor();
    assert.match(body.idempotencyKey, /^proposal:[A-Za-z0-9_-]{1,64}:[A-Za-z0-9_-]{43}$/);
    const { memory } = await api("GET", `/chat/agents/${agent.id}/memory`);
    assert.deepEqual(
      memory.map((row) => [row.text, row.sourceThreadId, row.proposedByModel, row.createdByName]),
      [["Releases go out on Tuesdays", thread.id, true, "Dana Reyes"]],
    );
    const personal = await api("GET", "/chat/me/memory");
    assert.equal(personal.memory.filter((row) => row.text === "Releases go out on Tuesdays").length, 0);
    await page.close();
  });

  it("Download mints a fresh link and opens it in a new tab while the chat stays", async () => {
    const { page, threadId } = await newChat("make a document of the open issues");
    const card = page.locator(".ochat-document");
    await card.getByText("Open issues.csv").waitFor({ timeout: TURN_TIMEOUT_MS });
    assert.match(await card.innerText(), /CSV · \d+(\.\d)? (B|KB)/);
    await settled(threadId);
    await gateway.control("DELETE", "/__test/requests");
    const opened = browser.context.waitForEvent("page");
    // Read from the events as they come: the new tab closes as soon as its download starts.
    const served = browser.context.waitForEvent("response", (response) => response.url().startsWith(`${gateway.artifacts}/documents/`));
    await card.getByRole("link", { name: "Download" }).click();
    await opened;
    // The new tab fetches the fresh link from the https document origin, without a referrer (it was
    // opened noopener, noreferrer).
    const content = await served;
    assert.equal(content.status(), 200);
    assert.match(content.headers()["content-disposition"], /^attachment; filename="Open issues\.csv"/);
    assert.equal(content.request().headers()["referer"], undefined);
    assert.equal(new URL(content.url()).searchParams.get("intent"), "download");
    // The page's own call to the gateway minted it (and names the page as its referrer).
    const { requests } = await gateway.control("GET", "/__test/requests");
    const calls = requests.filter((request) => request.path.startsWith("/api/documents/") && request.method !== "OPTIONS");
    assert.deepEqual(
      calls.map((call) => `${call.method} ${call.path.replace(/[0-9a-f-]{36}/, "<id>")} ${call.status}`),
      ["POST /api/documents/<id>/link 200"],
    );
    assert.ok(Object.keys(calls[0].headers).some((name) => name.toLowerCase() === "referer"));
    assert.equal(new URL(page.url()).pathname, `/c/${threadId}`);
    await page.close();
  });

  it("a csv document previews as a grid with its truncation note, beside the transcript", async () => {
    const { page } = await newChat("make a document");
    const card = page.locator(".ochat-document");
    await card.getByRole("button", { name: "Preview" }).click({ timeout: TURN_TIMEOUT_MS });
    const panel = page.getByRole("complementary", { name: "Preview of Open issues.csv" });
    await panel.waitFor();
    assert.equal(await panel.locator("caption").innerText(), "Preview of Open issues.csv, showing 20 of 30 rows");
    assert.equal(await panel.locator("tbody tr").count(), 20);
    await panel.getByText("Showing 20 of 30 rows — download for the full file.").waitFor();
    await panel.locator(".ochat-document-grid").focus();
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Preview");
    await page.close();
  });

  it("a PDF previews inline in a frame from a view link, without referrer", async () => {
    const { page } = await newChat("make a pdf document");
    const served = browser.context.waitForEvent("response", (response) => response.url().startsWith(`${gateway.artifacts}/documents/`), {
      timeout: TURN_TIMEOUT_MS,
    });
    await page.locator(".ochat-document").getByRole("button", { name: "Preview" }).click({ timeout: TURN_TIMEOUT_MS });
    const frame = page.getByTitle("Preview of Release policy.pdf");
    await frame.waitFor();
    const src = new URL(await frame.getAttribute("src"));
    assert.equal(src.origin, gateway.artifacts);
    assert.equal(src.searchParams.get("intent"), "view");
    assert.equal(await frame.getAttribute("referrerpolicy"), "no-referrer");
    // The frame's load went through: the authority is trusted and the origin lets the studio frame it.
    const answer = await served;
    assert.equal(answer.status(), 200);
    assert.match(await answer.headerValue("content-disposition"), /^inline;/);
    await page.close();
  });

  it("a document the gateway no longer keeps says so on Download", async () => {
    const { page } = await newChat("make a document");
    const card = page.locator(".ochat-document");
    await card.getByRole("link", { name: "Download" }).waitFor({ timeout: TURN_TIMEOUT_MS });
    await gateway.control("POST", "/__test/faults", {
      method: "POST",
      path: "/api/documents/*/link",
      status: 404,
      error: "document not found",
    });
    await card.getByRole("link", { name: "Download" }).click();
    const alert = card.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.innerText(), "This document is no longer available — documents are kept for about 30 days.");
    await page.close();
  });

  it("a skill draft is saved as a new skill, then as an update of it; a redraft of a skill someone else owns shows the refusal", async () => {
    // The draft card `text` asks for, once its button (which names `overwrites` when it replaces a
    // skill) can save; clicked.
    const saveDraft = async (text, overwrites) => {
      const { page } = await newChat(text);
      const card = page.locator(".ochat-skill-draft");
      if (overwrites) await card.getByText(`Overwrites /${overwrites}`).waitFor({ timeout: TURN_TIMEOUT_MS });
      const save = card.getByRole("button", { name: overwrites ? "Save update" : "Save skill" });
      await save.and(page.locator(":enabled")).waitFor({ timeout: TURN_TIMEOUT_MS });
      await save.click();
      return { page, card, save };
    };
    const ownSkills = async () => {
      const response = await fetch(`${gateway.api}/chat/skills`, { headers: { Authorization: `Bearer ${token}` } });
      return (await response.json()).skills.filter((skill) => skill.name === "cycle-count-recount");
    };

    const drafted = await saveDraft("Please draft a skill for cycle counts");
    await drafted.card.getByText("Saved /cycle-count-recount — it is in your Skills library and can be invoked with “/”.").waitFor();
    await drafted.page.close();
    const [saved] = await ownSkills();
    assert.doesNotMatch(saved.content, /## After/);

    // The scripted update replaces the skill just saved, which is this person's own.
    const updated = await saveDraft("update my cycle count skill", "cycle-count-recount");
    await updated.card.getByText("Updated /cycle-count-recount — it is in your Skills library and can be invoked with “/”.").waitFor();
    const after = await ownSkills();
    assert.deepEqual(after.map((skill) => skill.skillId), [saved.skillId]);
    assert.match(after[0].content, /\n## After\n\nAttach the count sheet to the memo\.\n$/);
    await updated.page.close();

    // The scripted redraft replaces the seeded merge-changelog, which is not this person's to overwrite.
    const redrafted = await saveDraft("redraft my skill", "merge-changelog");
    assert.equal(await redrafted.card.getByRole("alert").innerText(), "another skill is already called merge-changelog");
    assert.equal(await redrafted.save.isEnabled(), true);
    await redrafted.page.close();
  });

  it("a choice button sends its label as the next message and is marked", async () => {
    const { page, threadId } = await newChat("pick one for me");
    const staging = page.getByRole("button", { name: "Staging" });
    await staging.and(page.locator(":enabled")).waitFor({ timeout: TURN_TIMEOUT_MS });
    await staging.click();
    await page.locator(".ochat-message-user").getByText("Staging", { exact: true }).waitFor({ timeout: TURN_TIMEOUT_MS });
    await settled(threadId);
    assert.equal(await staging.getAttribute("aria-pressed"), "true");
    assert.equal(await staging.isDisabled(), true);
    await page.close();
  });
});
