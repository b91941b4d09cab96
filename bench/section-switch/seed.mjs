// The benchmark's reader: one person with a 40-message thread (user and assistant alternating,
// Markdown answers, every fourth with a completed tool call), seeded through the test control.
export const THREAD_MESSAGES = 40;

async function post(api, path, body) {
  const response = await fetch(api + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(30_000),
  });
  if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

// The token, the thread's id and the text the transcript shows once its last message is rendered.
export async function seedReader(api) {
  const [oid] = (await post(api, "/__test/seed", { people: [{ displayName: "Bench Reader" }] })).people;
  const [threadId] = (
    await post(api, "/__test/seed", { chatThreads: [{ oid, title: "Forty messages", generate: THREAD_MESSAGES }] })
  ).chatThreads;
  const { token } = await post(api, "/__test/token", { oid });
  const thread = await fetch(`${api}/chat/threads/${threadId}`, { headers: { Authorization: `Bearer ${token}` } });
  const { messages } = await thread.json();
  if (messages.length !== THREAD_MESSAGES) throw new Error(`the thread holds ${messages.length} messages`);
  const text = messages.at(-1).parts.findLast((part) => part.type === "text").text;
  return { token, threadId, chatMarker: text.split("\n").at(-1).slice(-30) };
}
