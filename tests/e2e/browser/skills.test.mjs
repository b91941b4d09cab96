import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { addSessionCookie, launchBrowser, startGateway } from "./harness.mjs";

// Ben is seeded with the organisation's expense-policy-check installed for him.
const BEN = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
const CATALOG_SKILL = "cycle-count-variance";
const GRANTED_SKILL = "expense-policy-check";

let gateway;
let browser;
let token;

before(async () => {
  gateway = await startGateway();
  browser = await launchBrowser();
  token = await gateway.tokenFor(BEN);
  await addSessionCookie(browser.context, gateway.site, token);
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function api(method, path, body) {
  const response = await fetch(gateway.api + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.ok(response.ok, `${method} ${path}: ${response.status}`);
  return response.status === 204 ? null : response.json();
}

async function open(path) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + path);
  return page;
}

const row = (page, name) => page.locator(".skl-row", { has: page.locator(".skl-row-name", { hasText: new RegExp(`^${name}$`) }) });
const rules = async (page) =>
  page.getByRole("list", { name: "Name rules" }).locator("li").evaluateAll((items) => items.map((item) => item.dataset.passes === "true"));

describe("skills library in the browser", () => {
  it("a new skill fails two name rules live, saves, opens on its sharing section and shows as Yours", async () => {
    const page = await open("/skills/new");
    const name = page.getByLabel("Name", { exact: true });
    await name.fill("Cycle--recount");
    assert.deepEqual(await rules(page), [false, false, true, true]);
    await name.fill("cycle-recount");
    assert.deepEqual(await rules(page), [true, true, true, true]);
    // A name the org catalog holds fails the last rule.
    await name.fill(CATALOG_SKILL);
    assert.deepEqual(await rules(page), [true, true, true, false]);
    await name.fill("cycle-recount");
    await page.getByLabel("Description").fill('Use when a "count" is off');
    await page.getByLabel("Instructions").fill("1. Recount the bin.");
    await page.locator(".skl-assembled pre", { hasText: 'description: "Use when a \\"count\\" is off"' }).waitFor();

    await page.getByRole("button", { name: "Continue to sharing" }).click();
    await page.getByRole("heading", { name: "Who can use this skill" }).waitFor();
    assert.match(page.url(), /\/skills\/[0-9a-f-]{36}$/);
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-labelledby")), "skl-sharing-title");
    assert.equal(await page.getByRole("heading", { level: 1 }).innerText(), "cycle-recount");
    // Art is drawn in the background after the save, and the owner can draw it again from a direction.
    const art = page.locator(".skl-detail-art img");
    await art.waitFor();
    const first = await art.getAttribute("src");
    assert.match(first, /\/api\/images\/[0-9a-f-]{36}$/);
    await page.getByLabel("Art direction (optional)").fill("a brass warehouse scale");
    await page.getByRole("button", { name: "Regenerate art" }).click();
    await page.waitForFunction((before) => document.querySelector(".skl-detail-art img")?.getAttribute("src") !== before, first);
    assert.equal(await art.evaluate((img) => img.complete && img.naturalWidth > 0), true);

    await page.getByRole("link", { name: "All skills" }).click();
    await row(page, "cycle-recount").locator(".skl-badge", { hasText: "Yours" }).waitFor();
    await page.close();
  });

  it("installs and uninstalls a catalog skill, and the granted row offers no uninstall", async () => {
    const page = await open("/skills");
    await page.getByRole("tab", { name: /Shared with me/ }).click();
    const catalog = row(page, CATALOG_SKILL);
    await catalog.locator(".skl-badge", { hasText: "Not installed" }).waitFor();
    await catalog.locator(".skl-row-head").click();
    await catalog.getByRole("button", { name: "Install", exact: true }).click();
    await catalog.locator(".skl-badge", { hasText: "Installed" }).waitFor();
    assert.equal((await api("GET", "/chat/skills")).skills.some((s) => s.name === CATALOG_SKILL), true);
    await catalog.getByRole("button", { name: "Uninstall" }).click();
    await catalog.locator(".skl-badge", { hasText: "Not installed" }).waitFor();
    assert.equal((await api("GET", "/chat/skills")).skills.some((s) => s.name === CATALOG_SKILL), false);

    const granted = row(page, GRANTED_SKILL);
    await granted.locator(".skl-row-head").click();
    await granted.getByText("Provided by your organization").waitFor();
    assert.equal(await granted.getByRole("button", { name: "Uninstall" }).count(), 0);
    assert.equal(await granted.locator(".skl-badge").innerText(), "Installed");
    await page.close();
  });

  it("publishes and unpublishes the owner's skill", async () => {
    const { skill } = await api("POST", "/chat/skills", { content: '---\nname: shift-notes\ndescription: "At shift change"\n---\n\nSteps\n' });
    const page = await open(`/skills/${skill.skillId}`);
    await page.getByRole("button", { name: "Publish to everyone" }).click();
    await page.getByRole("button", { name: "Unpublish" }).waitFor();
    assert.equal((await api("GET", `/chat/skills/${skill.skillId}`)).skill.visibility, "org");
    await page.locator(".skl-detail-header .skl-visibility", { hasText: "Everyone" }).waitFor();
    await page.getByRole("button", { name: "Unpublish" }).click();
    await page.getByRole("button", { name: "Publish to everyone" }).waitFor();
    assert.equal((await api("GET", `/chat/skills/${skill.skillId}`)).skill.visibility, "private");
    await page.close();
  });

  it("renders a hostile body inert: no script link, no onerror image, no remote image", async () => {
    const body = [
      "[click me](javascript:window.__pwned=1)",
      '<img src="x" onerror="window.__pwned=2">',
      "![remote](https://images.example.com/tracker.png)",
    ].join("\n\n");
    const { skill } = await api("POST", "/chat/skills", {
      content: `---\nname: hostile-body\ndescription: "Tries things"\n---\n\n${body}\n`,
    });
    const page = await open(`/skills/${skill.skillId}`);
    const rendered = page.locator(".skl-file .skl-markdown");
    await rendered.getByText("click me").waitFor();
    const found = await rendered.evaluate((node) => ({
      scriptLinks: [...node.querySelectorAll("a")].filter((a) => a.href.startsWith("javascript:")).length,
      handlers: node.querySelectorAll("[onerror]").length,
      remoteImages: [...node.querySelectorAll("img")].filter((img) => img.src.startsWith("https://images.example.com")).length,
    }));
    assert.deepEqual(found, { scriptLinks: 0, handlers: 0, remoteImages: 0 });
    await rendered.getByText("click me").click();
    assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
    // The raw view is the file as text.
    await page.getByRole("button", { name: "Raw .md" }).click();
    await page.locator(".skl-raw", { hasText: '<img src="x" onerror=' }).waitFor();
    assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
    await page.close();
  });

  it("hands the description to the chat page cut at 2000 code points, an emoji at the limit kept whole", async () => {
    const page = await browser.context.newPage();
    // A chat component without its skill draft card: the panel offers the chat page instead.
    await page.route("**/chat-embed/main.js", async (route) => {
      const original = await route.fetch();
      const body = (await original.text()).replace(",`skill-draft`]", "]");
      assert.ok(!body.includes("`skill-draft`"), "the component's feature list was not found");
      await route.fulfill({ response: original, body });
    });
    await page.goto(gateway.site + "/skills/new");
    const head =
      "Help me write a new Orvia skill. Ask me what it should do, then draft it with draft_skill so I can review and save it.\nWhat it is for: ";
    // A cut at 2000 UTF-16 units would end on the first emoji's first half.
    const description = "x".repeat(2000 - head.length - 1) + "🙂🙂";
    await page.getByLabel("Description").fill(description);
    // The chat's component has loaded (its stylesheet is in): it cannot fill the form, so it offers the chat page.
    await page.locator("style#orvia-chat-styles").waitFor({ state: "attached" });
    await page.getByRole("button", { name: "Describe it, and Orvia drafts the skill" }).click();
    await page.getByText("This version of chat can’t fill in the form yet.").waitFor();
    await page.getByRole("button", { name: "Describe it in chat instead" }).click();
    await page.waitForURL((url) => url.pathname === "/" && url.searchParams.has("q"));
    const message = new URL(page.url()).searchParams.get("q");
    assert.equal([...message].length, 2000);
    assert.ok(message.endsWith("x🙂"));
    await page.close();
  });

  it("the Describe it chat fills the form from a scripted draft_skill, and a draft that replaces a skill stays out", async () => {
    const page = await browser.context.newPage();
    await page.goto(gateway.site + "/skills/new");
    await page.locator("style#orvia-chat-styles").waitFor({ state: "attached" });
    await page.getByRole("button", { name: "Describe it, and Orvia drafts the skill" }).click();
    const chat = page.getByRole("complementary", { name: "Chat" });
    await chat.getByText("Describe the skill or ask for changes. Orvia fills in the form, and you save it there.").waitFor();
    const input = chat.getByRole("textbox", { name: "Describe the skill…" });
    await input.pressSequentially("Please draft a skill for cycle counts");
    await input.press("Enter");

    const name = page.getByLabel("Name", { exact: true });
    await page.waitForFunction(() => document.querySelector("#skl-name")?.value === "cycle-count-recount");
    assert.match(await page.getByLabel("Description").inputValue(), /^Use when a cycle count does not match the on-hand quantity\./);
    assert.match(await page.getByLabel("Instructions").inputValue(), /^## When to use/);

    // The scripted redraft replaces merge-changelog: it is not handed to the form.
    const followUp = chat.getByRole("textbox", { name: "Ask for changes…" });
    await followUp.pressSequentially("redraft my skill");
    await followUp.press("Enter");
    await chat.getByText("Review the draft, change what you like, then save it.").nth(1).waitFor();
    assert.equal(await name.inputValue(), "cycle-count-recount");
    // Both answers came in the one thread the panel created, at the panel's approval level.
    assert.deepEqual(
      (await api("GET", "/chat/threads")).threads.map((thread) => thread.approvalMode),
      ["ask"],
    );

    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.waitForURL((url) => url.pathname === "/skills");
    const saved = (await api("GET", "/chat/skills")).skills.find((skill) => skill.name === "cycle-count-recount");
    assert.match(saved.content, /^---\nname: cycle-count-recount\ndescription: "Use when a cycle count/);
    await page.close();
  });

  it("a skill written here is offered by the chat's / menu", async () => {
    // cycle-recount was saved by the first test.
    const page = await open("/");
    const input = page.getByRole("textbox", { name: "Ask a question or describe a task…" });
    await input.pressSequentially("/cycle-re");
    await page.locator("#ochat-slash-list").getByText("/cycle-recount").waitFor();
    await page.close();
  });
});
