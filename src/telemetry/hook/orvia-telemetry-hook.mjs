// Stop hook for the Claude Code agent: totals the session's token usage from its
// transcript and reports one record to the Orvia gateway. It must never disturb the
// agent, so every failure ends it silently with status 0.
import { readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const CONFIG_FILE = "orvia-telemetry.json";
const TIMEOUT_MS = 5000;

async function readStdin() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  return Buffer.concat(chunks).toString("utf8");
}

const count = (value) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

function summarise(transcript) {
  const tokens = { input: 0, output: 0, cache_read: 0, cache_creation: 0 };
  let model = null;
  let toolCalls = 0;
  for (const line of transcript.split("\n")) {
    if (line === "") continue;
    let record;
    try {
      record = JSON.parse(line);
    } catch {
      continue;
    }
    const message = record?.message;
    if (!isObject(message)) continue;
    if (isObject(message.usage)) {
      tokens.input += count(message.usage.input_tokens);
      tokens.output += count(message.usage.output_tokens);
      tokens.cache_read += count(message.usage.cache_read_input_tokens);
      tokens.cache_creation += count(message.usage.cache_creation_input_tokens);
      if (typeof message.model === "string") model = message.model;
    }
    if (message.role === "assistant" && Array.isArray(message.content)) {
      toolCalls += message.content.filter((item) => item?.type === "tool_use").length;
    }
  }
  return { model, tokens, toolCalls };
}

async function main() {
  const payload = JSON.parse(await readStdin());
  const scriptDir = dirname(fileURLToPath(import.meta.url));
  const config = JSON.parse(await readFile(join(scriptDir, CONFIG_FILE), "utf8"));
  if (typeof config.token !== "string" || typeof config.ingest_url !== "string") return;
  const { model, tokens, toolCalls } = summarise(await readFile(payload.transcript_path, "utf8"));
  const body = {
    sessions: [
      {
        session_id: payload.session_id,
        ts: new Date().toISOString(),
        runtime: { name: "claude_code" },
        model,
        tokens,
        tool_calls: toolCalls,
        skills_invoked: [],
      },
    ],
  };
  await fetch(config.ingest_url, {
    method: "POST",
    headers: {
      "content-type": "application/json",
      authorization: `Bearer ${config.token}`,
    },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(TIMEOUT_MS),
  });
}

try {
  await main();
} catch {
  // Reporting is best effort; the agent must not see an error.
}
// An unread response can hold the connection open; leave at once.
process.exit(0);
