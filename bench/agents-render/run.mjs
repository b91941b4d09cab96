// The agents gallery with 500 agents and the run log with 200 runs in Debian's Chromium: long tasks
// over 50 ms from navigation until the list is drawn, beside the same pages with one agent and one
// run (the reference, same run, same gateway). Usage: ORVIA_BUILD_DIR=build/<dir> node bench/agents-render/run.mjs [rounds]
import { addSessionCookie, launchBrowser, startGateway } from "../../tests/e2e/browser/harness.mjs";

const rounds = Number(process.argv[2] ?? 3);
const LONG_TASK_MS = 50;

// Collects every long task from the first script on, before the page's own modules run.
const probe = `
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
  }).observe({ type: "longtask", buffered: true });`;

async function person(gateway, name) {
  const oid = await gateway.seedPerson({ displayName: name });
  return gateway.tokenFor(oid);
}

function client(gateway, token) {
  return async (method, path, body) => {
    const response = await fetch(gateway.api + path, {
      method,
      headers: { Authorization: `Bearer ${token}`, ...(body ? { "Content-Type": "application/json" } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`);
    return response.json();
  };
}

async function seedAgents(api, count) {
  const agents = [];
  for (let i = 0; i < count; i += 1) {
    const { agent } = await api("POST", "/chat/agents", {
      name: `Agent ${i}`,
      description: `Looks after queue ${i} and reports what changed`,
      status: "published",
      approvalMode: "ask",
      toolAllowlist: ["jira_search_issues", "confluence_search_pages", "slack_send_message", "sf_query"],
    });
    agents.push(agent);
  }
  return agents;
}

async function seedRuns(api, agentId, count) {
  for (let i = 0; i < count; i += 1) {
    const { runId } = await api("POST", `/chat/agents/${agentId}/run`);
    // One at a time, so every run has ended before the next starts.
    await api("GET", `/chat/agent-runs/${runId}?wait=25`);
  }
}

async function measure(browser, site, token, path, selector, expected) {
  const results = [];
  for (let round = 0; round < rounds; round += 1) {
    await browser.context.clearCookies();
    await addSessionCookie(browser.context, site, token);
    const page = await browser.context.newPage();
    await page.addInitScript(probe);
    const started = Date.now();
    await page.goto(site + path);
    await page.waitForFunction(([css, n]) => document.querySelectorAll(css).length >= n, [selector, expected], { timeout: 60000 });
    const drawnMs = Date.now() - started;
    // Let any task still running when the list appeared report itself.
    await page.waitForTimeout(500);
    const tasks = await page.evaluate(() => window.__longTasks);
    results.push({ drawnMs, longest: Math.max(0, ...tasks), over: tasks.filter((ms) => ms > LONG_TASK_MS).length });
    await page.close();
  }
  return results;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (results) =>
  `drawn ${median(results.map((r) => r.drawnMs))} ms (median), longest task ${Math.max(...results.map((r) => r.longest)).toFixed(0)} ms, tasks over ${LONG_TASK_MS} ms: ${results.map((r) => r.over).join("/")}`;

const gateway = await startGateway();
const browser = await launchBrowser();
try {
  const bigToken = await person(gateway, "Bench Many");
  const smallToken = await person(gateway, "Bench One");
  const big = client(gateway, bigToken);
  const small = client(gateway, smallToken);
  const [logAgent] = await seedAgents(big, 500);
  const [oneAgent] = await seedAgents(small, 1);
  await seedRuns(big, logAgent.id, 200);
  await seedRuns(small, oneAgent.id, 1);

  const gallery = await measure(browser, gateway.site, bigToken, "/agents", ".agt-row", 500);
  const galleryRef = await measure(browser, gateway.site, smallToken, "/agents", ".agt-row", 1);
  const log = await measure(browser, gateway.site, bigToken, `/agents/${logAgent.id}?tab=runs`, ".agt-run", 200);
  const logRef = await measure(browser, gateway.site, smallToken, `/agents/${oneAgent.id}?tab=runs`, ".agt-run", 1);
  console.log(`Chromium, ${rounds} rounds each`);
  console.log(`gallery, 500 agents:   ${summary(gallery)}`);
  console.log(`  reference, 1 agent:  ${summary(galleryRef)}`);
  console.log(`run log, 200 runs:     ${summary(log)}`);
  console.log(`  reference, 1 run:    ${summary(logRef)}`);
} finally {
  await browser.close();
  await gateway.close();
}
