// The benchmarks' test-control calls on a running orvia-gateway: one reader with a long and an
// empty thread, and an armed stamped stream whose deltas carry the gateway's emit times.
export async function post(api, path, body) {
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

// Text the transcript shows once a seeded thread's last message is rendered: the end of its last line.
export async function lastMessageMarker(api, token, threadId, expectedMessages) {
  const response = await fetch(`${api}/chat/threads/${threadId}`, { headers: { Authorization: `Bearer ${token}` } });
  const { messages } = await response.json();
  if (messages.length !== expectedMessages) throw new Error(`the thread holds ${messages.length} messages`);
  const text = messages.at(-1).parts.findLast((part) => part.type === "text").text;
  return text.split("\n").at(-1).slice(-30);
}
