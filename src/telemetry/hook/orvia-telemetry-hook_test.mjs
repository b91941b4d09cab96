// Runs the hook script as the agent would: a copy beside a temporary configuration,
// the Stop payload on standard input, and a local ingest server on 127.0.0.1.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFile, mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

const SCRIPT_NAME = "orvia-telemetry-hook.mjs";
const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), SCRIPT_NAME);
const RUN_LIMIT_MS = 15000;
const ISO_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

const TRANSCRIPT = [
  { type: "user", message: { role: "user", content: "hello" } },
  {
    message: {
      role: "assistant",
      model: "claude-a",
      usage: {
        input_tokens: 10,
        output_tokens: 5,
        cache_read_input_tokens: 100,
        cache_creation_input_tokens: 7,
      },
      content: [{ type: "text", text: "hi" }, { type: "tool_use" }, { type: "tool_use" }],
    },
  },
  "",
  "{ not json",
  { message: { role: "assistant", model: "ignored-without-usage", content: [{ type: "tool_use" }] } },
  { message: { role: "assistant", model: "claude-b", usage: { input_tokens: 1, output_tokens: 2 } } },
  { message: { role: "user", content: [{ type: "tool_use" }] } },
  { message: "not an object" },
]
  .map((line) => (typeof line === "string" ? line : JSON.stringify(line)))
  .join("\n");

const scratch = [];
after(() => Promise.all(scratch.map((dir) => rm(dir, { recursive: true, force: true }))));

async function hookDir(config) {
  const dir = await mkdtemp(join(tmpdir(), "orvia-hook-"));
  scratch.push(dir);
  await copyFile(SCRIPT, join(dir, SCRIPT_NAME));
  if (config) await writeFile(join(dir, "orvia-telemetry.json"), JSON.stringify(config));
  await writeFile(join(dir, "transcript.jsonl"), TRANSCRIPT);
  return dir;
}

function runHook(dir, stdin) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [join(dir, SCRIPT_NAME)], { stdio: "pipe" });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const limit = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("hook did not finish in time"));
    }, RUN_LIMIT_MS);
    child.on("error", reject);
    child.on("close", (code) => {
      clearTimeout(limit);
      resolve({ code, stdout, stderr });
    });
    child.stdin.end(stdin);
  });
}

// An ingest stand-in that records every request; `answer` false leaves requests hanging.
async function startIngest({ answer = true } = {}) {
  const requests = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      requests.push({ method: request.method, url: request.url, headers: request.headers, body });
      if (answer) response.writeHead(204).end();
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/v1/telemetry/client`;
  const stop = () => {
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  };
  return { requests, url, stop };
}

const payload = (dir) =>
  JSON.stringify({ session_id: "sess-1", transcript_path: join(dir, "transcript.jsonl") });

test("posts the session's usage totals to the ingest URL", async () => {
  const ingest = await startIngest();
  try {
    const dir = await hookDir({ token: "tok-123", ingest_url: ingest.url });
    const before = Date.now();
    const result = await runHook(dir, payload(dir));

    assert.deepEqual(result, { code: 0, stdout: "", stderr: "" });
    assert.equal(ingest.requests.length, 1);
    const [request] = ingest.requests;
    assert.equal(request.method, "POST");
    assert.equal(request.url, "/v1/telemetry/client");
    assert.equal(request.headers["content-type"], "application/json");
    assert.equal(request.headers.authorization, "Bearer tok-123");
    const body = JSON.parse(request.body);
    const { ts, ...session } = body.sessions[0];
    assert.match(ts, ISO_UTC);
    assert.ok(Date.parse(ts) >= before - 1000 && Date.parse(ts) <= Date.now() + 1000);
    assert.deepEqual(Object.keys(body), ["sessions"]);
    assert.equal(body.sessions.length, 1);
    assert.deepEqual(session, {
      session_id: "sess-1",
      runtime: { name: "claude_code" },
      model: "claude-b",
      tokens: { input: 11, output: 7, cache_read: 100, cache_creation: 7 },
      tool_calls: 3,
      skills_invoked: [],
    });
  } finally {
    await ingest.stop();
  }
});

test("a transcript without usage reports zeros and a null model", async () => {
  const ingest = await startIngest();
  try {
    const dir = await hookDir({ token: "t", ingest_url: ingest.url });
    await writeFile(join(dir, "transcript.jsonl"), "\n\n");
    assert.equal((await runHook(dir, payload(dir))).code, 0);
    const session = JSON.parse(ingest.requests[0].body).sessions[0];
    assert.equal(session.model, null);
    assert.deepEqual(session.tokens, { input: 0, output: 0, cache_read: 0, cache_creation: 0 });
    assert.equal(session.tool_calls, 0);
  } finally {
    await ingest.stop();
  }
});

const failures = [
  { name: "stdin is not JSON", config: true, stdin: () => "{ nope" },
  { name: "the configuration file is missing", config: false, stdin: payload },
  {
    name: "the transcript is missing",
    config: true,
    stdin: (dir) => JSON.stringify({ session_id: "s", transcript_path: join(dir, "absent") }),
  },
];

for (const failure of failures) {
  test(`exits 0 silently without posting when ${failure.name}`, async () => {
    const ingest = await startIngest();
    try {
      const dir = await hookDir(failure.config ? { token: "t", ingest_url: ingest.url } : null);
      const result = await runHook(dir, failure.stdin(dir));
      assert.deepEqual(result, { code: 0, stdout: "", stderr: "" });
      assert.equal(ingest.requests.length, 0);
    } finally {
      await ingest.stop();
    }
  });
}

test("exits 0 silently when the ingest server is down", async () => {
  const ingest = await startIngest();
  await ingest.stop();
  const dir = await hookDir({ token: "t", ingest_url: ingest.url });
  assert.deepEqual(await runHook(dir, payload(dir)), { code: 0, stdout: "", stderr: "" });
});

test("gives up on an ingest server that never answers", async () => {
  const ingest = await startIngest({ answer: false });
  try {
    const dir = await hookDir({ token: "t", ingest_url: ingest.url });
    const started = Date.now();
    const result = await runHook(dir, payload(dir));
    const elapsed = Date.now() - started;
    assert.deepEqual(result, { code: 0, stdout: "", stderr: "" });
    assert.equal(ingest.requests.length, 1);
    assert.ok(elapsed >= 4500 && elapsed < 10000, `took ${elapsed} ms`);
  } finally {
    await ingest.stop();
  }
});
