// The benchmark's reader: one person with a 40-message thread (user and assistant alternating,
// Markdown answers, every fourth with a completed tool call), seeded through the test control.
import { lastMessageMarker, post } from "../chat-stream/gatewayControl.mjs";

export const THREAD_MESSAGES = 40;

// The token, the thread's id and the text the transcript shows once its last message is rendered.
export async function seedReader(api) {
  const [oid] = (await post(api, "/__test/seed", { people: [{ displayName: "Bench Reader" }] })).people;
  const [threadId] = (
    await post(api, "/__test/seed", { chatThreads: [{ oid, title: "Forty messages", generate: THREAD_MESSAGES }] })
  ).chatThreads;
  const { token } = await post(api, "/__test/token", { oid });
  return { token, threadId, chatMarker: await lastMessageMarker(api, token, threadId, THREAD_MESSAGES) };
}
