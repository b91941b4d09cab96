// Dragging a step on the automations canvas in Debian's Chromium: the p50/p95 interval between frames
// while a node is dragged, on a draft of 32 steps beside the same drag on a draft of one step (the
// reference, same run, same gateway). Usage: ORVIA_BUILD_DIR=build/<dir> node bench/canvas-drag/run.mjs [drags]
import { addSessionCookie, launchBrowser, startGateway } from "../../tests/e2e/browser/harness.mjs";

const drags = Number(process.argv[2] ?? 5);
const MOVES_PER_DRAG = 60;

// Frame timestamps, taken while window.__recording is set.
const probe = `
  window.__frames = [];
  window.__recording = false;
  const tick = (time) => {
    if (window.__recording) window.__frames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

async function api(gateway, token, method, route, body) {
  const response = await fetch(gateway.api + route, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status}`);
  return response.json();
}

// A saved draft of `steps` steps in one line, placed as the editor places them.
async function seedFlow(gateway, token, name, revisionId, steps) {
  const { flow } = await api(gateway, token, "POST", "/chat/flows", { name, operationKey: crypto.randomUUID() });
  const ids = Array.from({ length: steps }, () => crypto.randomUUID());
  const definition = {
    schemaVersion: 1,
    entryNodeId: ids[0],
    inputSchema: {},
    nodes: ids.map((id) => ({ id, kind: "agent", revisionId, inputs: {} })),
    edges: ids.slice(1).map((id, index) => ({ from: ids[index], to: id, port: "next" })),
  };
  const positions = Object.fromEntries(ids.map((id, index) => [id, { x: 96, y: 80 + index * 192 }]));
  const layout = { ...flow.draft.layout, positions, viewport: { x: 0, y: 0, zoom: 0.5 } };
  await api(gateway, token, "PUT", `/chat/flows/${flow.id}/draft`, { expectedVersion: flow.draft.version, definition, layout, trigger: { kind: "manual" } });
}

async function measure(browser, site, token, name) {
  await addSessionCookie(browser.context, site, token);
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.addInitScript(probe);
  await page.goto(site + "/automations");
  await page.getByRole("listitem").filter({ hasText: name }).getByRole("button", { name: "Open" }).click();
  await page.getByRole("button", { name: "Canvas", exact: true }).click();
  const canvas = page.getByRole("region", { name: "Automation canvas" });
  const node = canvas.locator(".react-flow__node").first();
  await node.waitFor();
  await canvas.scrollIntoViewIfNeeded();
  const drawn = await canvas.locator(".react-flow__node").count();
  const intervals = [];
  for (let drag = 0; drag < drags; drag += 1) {
    const box = await node.boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.evaluate(() => {
      window.__frames = [];
      window.__recording = true;
    });
    const dx = drag % 2 === 0 ? 240 : -240;
    await page.mouse.move(x + dx, y + 40, { steps: MOVES_PER_DRAG });
    const frames = await page.evaluate(() => {
      window.__recording = false;
      return window.__frames;
    });
    await page.mouse.up();
    for (let i = 1; i < frames.length; i += 1) intervals.push(frames[i] - frames[i - 1]);
  }
  await page.close();
  return { drawn, intervals };
}

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const summary = ({ drawn, intervals }) =>
  `${drawn} nodes drawn, frame interval p50 ${percentile(intervals, 0.5).toFixed(1)} ms, p95 ${percentile(intervals, 0.95).toFixed(1)} ms, longest ${Math.max(...intervals).toFixed(1)} ms (${intervals.length} frames)`;

const gateway = await startGateway();
const browser = await launchBrowser();
try {
  const token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Bench Canvas" }));
  const { agent } = await api(gateway, token, "POST", "/chat/agents", {
    name: "Researcher",
    status: "published",
    approvalMode: "reads",
    toolAllowlist: ["jira_search_issues"],
  });
  const { revision } = await api(gateway, token, "GET", `/chat/agents/${agent.id}/published-revision`);
  await seedFlow(gateway, token, "Thirty-two steps", revision.revisionId, 32);
  await seedFlow(gateway, token, "One step", revision.revisionId, 1);

  const many = await measure(browser, gateway.site, token, "Thirty-two steps");
  const one = await measure(browser, gateway.site, token, "One step");
  console.log(`Chromium, ${drags} drags of ${MOVES_PER_DRAG} mouse moves each; load average ${(await import("node:os")).loadavg().map((n) => n.toFixed(1)).join(" ")}`);
  console.log(`32 steps:              ${summary(many)}`);
  console.log(`  reference, 1 step:   ${summary(one)}`);
} finally {
  await browser.close();
  await gateway.close();
}
