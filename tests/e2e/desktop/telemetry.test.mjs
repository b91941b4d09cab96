import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { launch, sleep, tempDir, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import {
  HOOK_CONFIG,
  HOOK_SCRIPT,
  awaitEnrollments,
  awaitFreeGatewayPort,
  claudeDir,
  claudeFolder,
  gatewayControl,
  markTelemetryOption,
  noticeState,
  startSignedIn,
  writeSettings,
} from "./telemetry-helpers.mjs";

// What the user (and another tool) already keep in the agent's settings; ours must not disturb it.
const userSettings = {
  model: "opus",
  hooks: {
    PreToolUse: [{ matcher: "Bash", hooks: [{ type: "command", command: "echo pre" }] }],
    Stop: [
      { matcher: "*", hooks: [{ type: "command", command: "say done" }] },
      { _orviaTelemetry: "true", matcher: "*", hooks: [{ type: "command", command: "not ours" }] },
    ],
  },
  permissions: { allow: ["Read"] },
};

const pretty = (document) => JSON.stringify(document, null, 2);

// A broken settings file beside an earlier install's files: a refused install or uninstall must
// leave all three as they are.
function writeBrokenSettings(home) {
  mkdirSync(claudeDir(home));
  writeFileSync(join(claudeDir(home), "settings.json"), '{ "hooks": ');
  writeFileSync(join(claudeDir(home), HOOK_SCRIPT), "// hook");
  writeFileSync(join(claudeDir(home), HOOK_CONFIG), '{"token": "old"}', { mode: 0o600 });
}

describe("desktop telemetry sync against orvia-gateway", () => {
  let gateway;
  let home;
  let app;

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
  });

  beforeEach(async () => {
    home = tempDir("orvia-e2e-telemetry-home-");
    await gatewayControl.clearFaults();
  });

  afterEach(async () => {
    await app?.stop();
    app = null;
    rmSync(home, { recursive: true, force: true });
  });

  // A launched window whose next page load is signed in as a new person.
  const signedInWindow = async (displayName, extraStorage) => {
    const oid = await gateway.seedPerson({ displayName });
    const token = await gateway.tokenFor(oid);
    app = await launch({ env: { HOME: home } });
    await app.waitForDocument();
    await gatewayControl.clearRequests();
    await startSignedIn(app, token, extraStorage);
    return oid;
  };

  test("first start shows the notice before any telemetry call, installs on Got it, and the settings option uninstalls and reinstalls", async () => {
    writeSettings(home, userSettings);
    const oid = await signedInWindow("Telemetry Tester");

    const notice = await until("the telemetry notice", () => app.script(noticeState).catch(() => null), {
      timeout: 20_000,
    });
    assert.deepEqual(notice, { open: true, title: "Claude Code telemetry", ack: "Got it" });
    // Give a sync that would not wait for the notice time to reach the gateway.
    await sleep(500);
    assert.deepEqual(await gatewayControl.telemetryRequests(), []);
    assert.deepEqual(Object.keys(claudeFolder(home)), ["settings.json"]);

    await app.click(".bw-telemetry-notice-ack");
    const [installed] = await awaitEnrollments(oid, 1);
    assert.equal(installed.state, "installed");
    assert.deepEqual(
      { ...installed.report, ts: typeof installed.report.ts },
      {
        ts: "string",
        runtime: { name: "claude_code" },
        companion_version: "0.1.0",
        os: "linux",
        state: "installed",
        otel_configured: false,
        hook_installed: true,
      },
    );
    assert.deepEqual(await gatewayControl.telemetryCalls(), [
      { method: "POST", path: "/v1/telemetry/token", status: 200 },
      { method: "POST", path: "/v1/telemetry/enroll", status: 200 },
    ]);
    assert.equal(await app.script(noticeState), null, "the notice leaves the document when closed");
    assert.equal(await app.script(`return localStorage.getItem("orvia.telemetryNoticeSeen")`), "true");

    const hookPath = join(claudeDir(home), HOOK_SCRIPT);
    const files = claudeFolder(home);
    assert.deepEqual(Object.keys(files), [HOOK_SCRIPT, HOOK_CONFIG, "settings.json"].sort());
    assert.equal(files[HOOK_SCRIPT].mode, 0o644);
    assert.equal(files[HOOK_CONFIG].mode, 0o600);
    assert.equal(files["settings.json"].mode, 0o644);
    const ours = { _orviaTelemetry: true, matcher: "*", hooks: [{ type: "command", command: `node '${hookPath}'` }] };
    const withHook = { ...userSettings, hooks: { ...userSettings.hooks, Stop: [...userSettings.hooks.Stop, ours] } };
    assert.equal(files["settings.json"].text, pretty(withHook));
    const config = JSON.parse(files[HOOK_CONFIG].text);
    assert.deepEqual(Object.keys(config), ["token", "ingest_url"]);
    assert.equal(config.ingest_url, `${apiOrigin}/v1/telemetry/client`);

    // The installed hook, run as Claude Code runs it at the end of a turn, reports with the issued token.
    const transcript = join(home, "transcript.jsonl");
    writeFileSync(
      transcript,
      JSON.stringify({
        message: { role: "assistant", model: "m-1", usage: { input_tokens: 7 }, content: [{ type: "tool_use" }] },
      }),
    );
    execFileSync("node", [hookPath], {
      input: JSON.stringify({ session_id: "turn-1", transcript_path: transcript }),
      timeout: 10_000,
    });
    const [session] = (await (await fetch(`${apiOrigin}/__test/telemetry`)).json()).sessions.filter((s) => s.oid === oid);
    assert.equal(session?.record.session_id, "turn-1");
    assert.deepEqual([session.record.model, session.record.tokens.input, session.record.tool_calls], ["m-1", 7, 1]);

    await gatewayControl.clearRequests();
    const option = await until("the settings dialog", async () => {
      await app.script(`window.dispatchEvent(new Event("orvia:open-settings")); return true;`);
      return app.script(markTelemetryOption);
    });
    assert.deepEqual(option, { checked: true });
    await app.click('[data-e2e="telemetry-option"]');

    const [, optedOut] = await awaitEnrollments(oid, 2);
    assert.equal(optedOut.state, "opted_out");
    assert.equal(optedOut.report.hook_installed, false);
    assert.deepEqual(await gatewayControl.telemetryCalls(), [
      { method: "POST", path: "/v1/telemetry/enroll", status: 200 },
    ]);
    assert.equal(await app.script(`return localStorage.getItem("orvia.telemetryOptOut")`), "true");
    const left = claudeFolder(home);
    assert.deepEqual(Object.keys(left), ["settings.json"]);
    assert.equal(left["settings.json"].text, pretty(userSettings), "only our Stop group is removed");

    // Turned on again, the notice already seen: the hook comes back at once.
    await app.click('[data-e2e="telemetry-option"]');
    const [, , reinstalled] = await awaitEnrollments(oid, 3);
    assert.equal(reinstalled.state, "installed");
    assert.equal(await app.script(noticeState), null);
    assert.equal(claudeFolder(home)["settings.json"].text, pretty(withHook));
  });

  test("closing the notice with Escape marks it seen and installs", async () => {
    mkdirSync(claudeDir(home));
    const oid = await signedInWindow("Escape Tester");
    await until("the telemetry notice", () => app.script(noticeState).catch(() => null), { timeout: 20_000 });

    const escape = "\uE00C";
    await app.request("POST", `/session/${app.sessionId}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: escape }, { type: "keyUp", value: escape }] }],
    });
    const [report] = await awaitEnrollments(oid, 1);
    assert.equal(report.state, "installed");
    assert.equal(await app.script(noticeState), null);
    assert.equal(await app.script(`return localStorage.getItem("orvia.telemetryNoticeSeen")`), "true");
    assert.ok(claudeFolder(home)[HOOK_SCRIPT], "the hook script is installed");
  });

  const untouched = [
    {
      name: "without a .claude folder the sync reports absent and asks for no token",
      prepare: () => {},
      requests: [{ method: "POST", path: "/v1/telemetry/enroll", status: 200 }],
      state: "absent",
    },
    {
      name: "a token refused with 403 reports degraded and installs nothing",
      prepare: async () => {
        writeSettings(home, userSettings);
        await gatewayControl.fail("POST", "/v1/telemetry/token", 403);
      },
      requests: [
        { method: "POST", path: "/v1/telemetry/token", status: 403 },
        { method: "POST", path: "/v1/telemetry/enroll", status: 200 },
      ],
      state: "degraded",
    },
    {
      name: "a settings file that is not JSON makes the install fail as degraded, before anything is written",
      prepare: () => writeBrokenSettings(home),
      requests: [
        { method: "POST", path: "/v1/telemetry/token", status: 200 },
        { method: "POST", path: "/v1/telemetry/enroll", status: 200 },
      ],
      state: "degraded",
    },
    {
      name: "opted out before the notice: no notice, and an uninstall refused by broken settings reports degraded",
      prepare: () => writeBrokenSettings(home),
      storage: { "orvia.telemetryOptOut": "true" },
      requests: [{ method: "POST", path: "/v1/telemetry/enroll", status: 200 }],
      state: "degraded",
    },
  ];

  const noticeSeen = { "orvia.telemetryNoticeSeen": "true" };
  for (const { name, prepare, storage = noticeSeen, requests, state } of untouched) {
    test(name, async () => {
      await prepare();
      const before = claudeFolder(home);
      const oid = await signedInWindow("Untouched Tester", storage);

      const [report] = await awaitEnrollments(oid, 1);
      assert.equal(report.state, state);
      assert.equal(report.report.hook_installed, false);
      assert.equal(await app.script(noticeState), null);
      assert.deepEqual(await gatewayControl.telemetryCalls(), requests);
      assert.deepEqual(claudeFolder(home), before, "nothing was written or removed");
    });
  }
});
