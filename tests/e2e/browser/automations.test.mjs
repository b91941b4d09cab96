import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { addSessionCookie, startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;
let agent;

// Calls the gateway as the signed-in tester.
async function call(method, route, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: { Authorization: "Bearer " + token, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  return { status: response.status, body: await response.json().catch(() => null) };
}

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Automation Tester"));
  const created = await call("POST", "/chat/agents", {
    name: "Researcher",
    status: "published",
    toolAllowlist: ["jira_search_issues"],
    approvalMode: "reads",
    inputSchema: {
      type: "object",
      properties: { topic: { type: "string", maxLength: 200 } },
      required: ["topic"],
      additionalProperties: false,
    },
  });
  assert.equal(created.status, 201);
  agent = created.body.agent;
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function openAutomations() {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/automations");
  await page.getByRole("heading", { name: "Automations", exact: true }).waitFor();
  return page;
}

async function createFlow(page, name) {
  await page.getByRole("button", { name: "Create automation" }).click();
  const dialog = page.getByRole("dialog", { name: "New automation" });
  await dialog.getByLabel("Name").fill(name);
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.getByRole("heading", { name, exact: true }).waitFor();
}

async function addStep(page) {
  await page.getByRole("button", { name: "Add agent step" }).click();
  const dialog = page.getByRole("dialog", { name: "Add agent step" });
  await dialog.getByLabel("Published agent").selectOption(agent.id);
  await dialog.getByText("Published version 1").waitFor();
  await dialog.getByRole("button", { name: "Add step" }).click();
  await page.getByRole("region", { name: "Step details" }).waitFor();
}

const canvas = (page) => page.getByRole("region", { name: "Automation canvas" });
const firstNode = (page) => canvas(page).locator(".react-flow__node").first();

async function showCanvas(page) {
  await page.getByRole("button", { name: "Canvas", exact: true }).click();
  await firstNode(page).waitFor();
  await canvas(page).scrollIntoViewIfNeeded();
}

// Where the canvas draws its first node and its viewport, read from the transforms it sets.
async function drawnLayout(page) {
  const numbers = (text) => (text.match(/-?\d+(?:\.\d+)?/g) ?? []).map(Number);
  const [x, y] = numbers(await firstNode(page).evaluate((node) => node.style.transform));
  const viewport = numbers(await canvas(page).locator(".react-flow__viewport").evaluate((node) => node.style.transform));
  return { position: { x, y }, viewport: { x: viewport[0], y: viewport[1], zoom: viewport[2] } };
}

// The drawn layout once it equals `expected`, or as it stands after five seconds (an undo redraws).
async function settledLayout(page, expected) {
  let drawn = await drawnLayout(page);
  for (let attempt = 0; attempt < 50 && JSON.stringify(drawn) !== JSON.stringify(expected); attempt += 1) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    drawn = await drawnLayout(page);
  }
  return drawn;
}

// A mouse drag in small steps, as a person would make it.
async function dragBy(page, locator, dx, dy) {
  const box = await locator.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 8 });
  await page.mouse.up();
}

const saveButton = (page) => page.getByRole("button", { name: "Save draft" });
const publishButton = (page) => page.getByRole("button", { name: "Publish", exact: true });

async function save(page) {
  await saveButton(page).click();
  await page.waitForFunction(() => {
    const button = [...document.querySelectorAll("button")].find((item) => item.textContent === "Save draft");
    return button?.disabled === true;
  });
}

describe("automations in the browser", () => {
  it("creates a flow, binds a step, saves, keeps it across a reload and publishes", async () => {
    const page = await openAutomations();
    await createFlow(page, "Morning digest");
    await addStep(page);
    assert.equal(await publishButton(page).isDisabled(), true, "nothing saved yet");
    await page.getByLabel("Text", { exact: true }).fill("rivers");
    await showCanvas(page);
    await dragBy(page, firstNode(page), 150, 40);
    // A pan starts on empty canvas, right of the one node.
    const pane = await canvas(page).boundingBox();
    await page.mouse.move(pane.x + pane.width - 40, pane.y + 40);
    await page.mouse.down();
    await page.mouse.move(pane.x + pane.width - 100, pane.y + 70, { steps: 8 });
    await page.mouse.up();
    await save(page);

    const stored = (await call("GET", "/chat/flows")).body.flows.find((item) => item.name === "Morning digest");
    const { layout } = (await call("GET", `/chat/flows/${stored.id}`)).body.flow.draft;
    const [position] = Object.values(layout.positions);
    assert.notDeepEqual(position, { x: 96, y: 80 }, "the drop is stored");
    assert.notDeepEqual(layout.viewport, { x: 0, y: 0, zoom: 1 }, "the pan is stored");

    await page.reload();
    await page.getByRole("listitem").filter({ hasText: "Morning digest" }).getByRole("button", { name: "Open" }).click();
    await page.getByRole("button", { name: "Researcher · Published version 1" }).click();
    assert.equal(await page.getByLabel("Text", { exact: true }).inputValue(), "rivers");
    await showCanvas(page);
    assert.deepEqual(await drawnLayout(page), { position, viewport: layout.viewport });

    await publishButton(page).click();
    await page.getByText("Published version 2 · Disabled").waitFor();
    await page.close();
  });

  it("puts a dragged or arrow-moved step back with Ctrl+Z, and focus that was on the canvas returns to the editor", async () => {
    const page = await openAutomations();
    await createFlow(page, "Dragged");
    await addStep(page);
    await showCanvas(page);
    const before = await drawnLayout(page);
    await dragBy(page, firstNode(page), 120, 60);
    const dropped = await drawnLayout(page);
    assert.notDeepEqual(dropped.position, before.position);

    await firstNode(page).focus();
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Automation editor");
    assert.deepEqual(await settledLayout(page, before), before);
    assert.equal(await page.getByRole("button", { name: "Redo" }).isEnabled(), true);
    await page.keyboard.press("Control+Shift+z");
    assert.deepEqual(await settledLayout(page, dropped), dropped);

    // A selected step moved with an arrow key is a layout change too.
    await firstNode(page).click();
    await page.keyboard.press("ArrowRight");
    const nudged = { ...dropped, position: { x: dropped.position.x + 5, y: dropped.position.y } };
    assert.deepEqual(await settledLayout(page, nudged), nudged);
    await page.keyboard.press("Control+z");
    assert.deepEqual(await settledLayout(page, dropped), dropped);
    await page.close();
  });

  it("lists publish issues as buttons that select their step", async () => {
    const page = await openAutomations();
    await createFlow(page, "Unbound");
    await addStep(page);
    await save(page);
    await publishButton(page).click();
    await page.getByText("Review these settings before publishing.").waitFor();
    const issue = page.getByRole("button", { name: "Researcher: Bind the required input topic." });
    await issue.click();
    assert.equal(await page.getByRole("region", { name: "Step details" }).isVisible(), true);
    await page.close();
  });

  it("shows the conflict of two tabs, and Reload latest opens the saved draft with no undo left", async () => {
    const first = await openAutomations();
    await createFlow(first, "Shared draft");
    await addStep(first);
    await save(first);
    const second = await openAutomations();
    await second.getByRole("listitem").filter({ hasText: "Shared draft" }).getByRole("button", { name: "Open" }).click();
    await second.getByRole("button", { name: "Researcher · Published version 1" }).click();
    await second.getByLabel("Text", { exact: true }).fill("from the second tab");
    await save(second);

    await first.getByLabel("Text", { exact: true }).fill("from the first tab");
    await saveButton(first).click();
    await first.getByText(/This draft changed elsewhere/).waitFor();
    await first.getByRole("button", { name: "Reload latest" }).click();
    await first.getByRole("button", { name: "Researcher · Published version 1" }).click();
    assert.equal(await first.getByLabel("Text", { exact: true }).inputValue(), "from the second tab");
    assert.equal(await first.getByRole("button", { name: "Undo" }).isDisabled(), true);
    await first.close();
    await second.close();
  });

  it("keeps a stored weekday cron through a save, enables the daily schedule and fires it when the clock moves", async () => {
    const flow = (await call("POST", "/chat/flows", { name: "Weekday", operationKey: crypto.randomUUID() })).body.flow;
    const revisionId = (await call("GET", `/chat/agents/${agent.id}/published-revision`)).body.revision.revisionId;
    const definition = {
      schemaVersion: 1,
      entryNodeId: "s1",
      inputSchema: {},
      nodes: [{ id: "s1", kind: "agent", revisionId, inputs: { topic: { kind: "literal", value: "rivers" } } }],
      edges: [],
    };
    const weekdays = { kind: "schedule", cron: "30 7 * * 1-5", timezone: "Europe/London", inputs: {} };
    const saved = await call("PUT", `/chat/flows/${flow.id}/draft`, { expectedVersion: 1, definition, layout: flow.draft.layout, trigger: weekdays });
    assert.equal(saved.status, 200);

    const page = await openAutomations();
    await page.getByRole("listitem").filter({ hasText: "Weekday" }).getByRole("button", { name: "Open" }).click();
    assert.equal(await page.getByLabel("Run automation").inputValue(), "saved");
    await page.getByRole("button", { name: "Researcher · Published version 1" }).click();
    await page.getByLabel("Text", { exact: true }).fill("lakes");
    await save(page);
    assert.deepEqual((await call("GET", `/chat/flows/${flow.id}`)).body.flow.draft.trigger, weekdays);

    await page.getByLabel("Run automation").selectOption("daily");
    await page.getByLabel("Time", { exact: true }).fill("7:30");
    await page.getByText("Enter a time in 24-hour format, for example 09:00.").waitFor();
    assert.equal(await saveButton(page).isDisabled(), true);
    await page.getByLabel("Time", { exact: true }).fill("07:30");
    await save(page);
    assert.equal((await call("GET", `/chat/flows/${flow.id}`)).body.flow.draft.trigger.cron, "30 7 * * *");
    await publishButton(page).click();
    await page.getByText("Published version 4 · Disabled").waitFor();

    const panel = page.getByRole("region", { name: "Scheduled runs" });
    await panel.getByRole("region", { name: "Review published schedule" }).getByRole("combobox").selectOption({ label: "Version 4" });
    await panel.getByRole("button", { name: "Enable this version" }).click();
    await panel.getByText("Schedule enabled").waitFor();
    await page.getByText("Published version 4 · Enabled").waitFor();

    await gateway.control("POST", "/__test/clock", { advanceSeconds: 24 * 3600 + 60 });
    // The session token expired on the moved clock; a fresh one reads the runs.
    token = await gateway.tokenFor(agent.ownerOid);
    let runs = [];
    for (let attempt = 0; attempt < 100 && runs.length === 0; attempt += 1) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      runs = (await call("GET", `/chat/flows/${flow.id}/runs`)).body?.runs ?? [];
    }
    assert.equal(runs.length, 1);
    assert.equal(runs[0].triggerKind, "schedule");
    await page.close();
  });

  it("runs a published version by hand: a 500 retried with the same start, 429 at capacity, steps and Stop", async () => {
    // A session issued on the gateway's clock as it stands now (an earlier test moves it).
    token = await gateway.tokenFor(agent.ownerOid);
    await addSessionCookie(browser.context, gateway.site, token);
    const asking = (
      await call("POST", "/chat/agents", { name: "Issue filer", status: "published", toolAllowlist: ["jira_create_issue"], approvalMode: "ask" })
    ).body.agent;
    const revisionId = (await call("GET", `/chat/agents/${asking.id}/published-revision`)).body.revision.revisionId;
    const flow = (await call("POST", "/chat/flows", { name: "Filing", operationKey: crypto.randomUUID() })).body.flow;
    const definition = { schemaVersion: 1, entryNodeId: "s1", inputSchema: {}, nodes: [{ id: "s1", kind: "agent", revisionId, inputs: {} }], edges: [] };
    await call("PUT", `/chat/flows/${flow.id}/draft`, { expectedVersion: 1, definition, layout: flow.draft.layout, trigger: { kind: "manual" } });
    const revision = (await call("POST", `/chat/flows/${flow.id}/publish`, { expectedVersion: 2 })).body.revision;

    const page = await openAutomations();
    await page.getByRole("listitem").filter({ hasText: "Filing" }).getByRole("button", { name: "Open" }).click();
    await page.getByRole("button", { name: "Run", exact: true }).click();
    const panel = page.getByRole("region", { name: "Run automation" });
    await panel.getByText("This run uses published version 2.").waitFor();

    await gateway.control("POST", "/__test/faults", { method: "POST", path: `/chat/flows/${flow.id}/runs`, status: 500, count: 1 });
    await panel.getByRole("button", { name: "Start run" }).click();
    await panel.getByText("This automation could not be started").waitFor();
    await panel.getByRole("button", { name: "Retry start" }).click();
    await panel.getByText("Step details are unavailable. Refresh status to try again.").waitFor();
    let runs = (await call("GET", `/chat/flows/${flow.id}/runs`)).body.runs;
    assert.equal(runs.length, 1, "the retried start made one run");

    // The step's agent run reaches the call that must ask within a few of its steps.
    const needsAttention = panel.getByText("Step 1: Needs attention");
    for (let attempt = 0; attempt < 50 && !(await needsAttention.isVisible()); attempt += 1) {
      await panel.getByRole("button", { name: "Refresh status" }).click();
      await page.waitForTimeout(200);
    }
    await needsAttention.waitFor();
    assert.match(await panel.getByRole("link", { name: "Open conversation" }).getAttribute("href"), /^\/agents\/[0-9a-f-]{36}\?tab=runs&run=/);
    await panel.getByRole("button", { name: "Stop run" }).click();
    await panel.getByText("Cancelling").waitFor();

    // Two more waiting runs fill the three slots: the next start is refused and drops its request.
    for (let i = 0; i < 2; i += 1) {
      const started = await call("POST", `/chat/flows/${flow.id}/runs`, { revisionId: revision.id, operationKey: crypto.randomUUID(), inputs: {} });
      assert.equal(started.status, 202);
    }
    await page.reload();
    await page.getByRole("listitem").filter({ hasText: "Filing" }).getByRole("button", { name: "Open" }).click();
    await page.getByRole("button", { name: "Run", exact: true }).click();
    await panel.getByRole("button", { name: "Start run" }).click();
    await panel.getByText("All automation slots are busy. Try again shortly.").waitFor();
    assert.equal(await panel.getByRole("button", { name: "Start run" }).isEnabled(), true);
    runs = (await call("GET", `/chat/flows/${flow.id}/runs`)).body.runs;
    assert.equal(runs.length, 3);
    await page.close();
  });

  it("says a pause it cannot read back could not be confirmed, and pauses when asked again", async () => {
    token = await gateway.tokenFor(agent.ownerOid);
    await addSessionCookie(browser.context, gateway.site, token);
    const flow = (await call("POST", "/chat/flows", { name: "Mornings", operationKey: crypto.randomUUID() })).body.flow;
    const revisionId = (await call("GET", `/chat/agents/${agent.id}/published-revision`)).body.revision.revisionId;
    const definition = {
      schemaVersion: 1,
      entryNodeId: "s1",
      inputSchema: {},
      nodes: [{ id: "s1", kind: "agent", revisionId, inputs: { topic: { kind: "literal", value: "tides" } } }],
      edges: [],
    };
    const trigger = { kind: "schedule", cron: "0 9 * * *", timezone: "UTC", inputs: {} };
    assert.equal((await call("PUT", `/chat/flows/${flow.id}/draft`, { expectedVersion: 1, definition, layout: flow.draft.layout, trigger })).status, 200);
    const revision = (await call("POST", `/chat/flows/${flow.id}/publish`, { expectedVersion: 2 })).body.revision;
    assert.equal((await call("POST", `/chat/flows/${flow.id}/activation`, { revisionId: revision.id })).status, 200);

    const page = await openAutomations();
    await page.getByRole("listitem").filter({ hasText: "Mornings" }).getByRole("button", { name: "Open" }).click();
    const panel = page.getByRole("region", { name: "Scheduled runs" });
    await panel.getByText("Schedule enabled").waitFor();

    // An answer without the schedule in it: the pause may or may not have happened.
    await gateway.control("POST", "/__test/faults", { method: "POST", path: `/chat/flows/${flow.id}/pause`, status: 200, count: 1 });
    await panel.getByRole("button", { name: "Pause future runs" }).click();
    await panel.getByText(/^Pausing could not be confirmed\./).waitFor();
    assert.equal((await call("GET", `/chat/flows/${flow.id}/activation`)).body.activation.enabled, true);

    await panel.getByRole("button", { name: "Pause future runs" }).click();
    await panel.getByText("Schedule paused").waitFor();
    const activation = (await call("GET", `/chat/flows/${flow.id}/activation`)).body.activation;
    assert.equal(activation.enabled, false);
    assert.equal(activation.activeRevisionId, revision.id);
    await page.close();
  });
});
