// The benchmark's test-control calls on a running orvia-gateway: one reader with a long and an
// empty thread, and an armed stamped stream whose deltas carry the gateway's emit times.
async function post(api, path, body) {
  const response = await fetch(api + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(120_000),
  });
  if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

export async function prepareReader(api, { messages, chunks }) {
  const [oid] = (await post(api, "/__test/seed", { people: [{ displayName: "Bench Reader" }] })).people;
  const [longThread, emptyThread] = (
    await post(api, "/__test/seed", {
      chatThreads: [{ oid, title: "Long thread", generate: messages }, { oid }],
    })
  ).chatThreads;
  const { token } = await post(api, "/__test/token", { oid });
  const { trigger, tokenRate } = await post(api, "/__test/stamped-stream", { chunks });
  return { token, longThread, emptyThread, trigger, tokenRate };
}
