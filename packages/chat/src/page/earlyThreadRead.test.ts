import { createChatClient } from "@orvia-studio/chat-embed";
import { describe, expect, it } from "vitest";
import { withEarlyThreadRead } from "./earlyThreadRead";

const A = "0f8b6d2e-3c4a-4b5e-9d6f-7a8b9c0d1e2f";
const B = "1f8b6d2e-3c4a-4b5e-9d6f-7a8b9c0d1e2f";

function setup(status = 200) {
  const urls: string[] = [];
  const fetchImpl = async (url: string) => {
    urls.push(url);
    const body = status === 200 ? { thread: { id: url.split("/").at(-1) }, messages: [] } : { error: "gone" };
    return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
  };
  const chat = createChatClient({ gatewayBaseUrl: "https://gw.example/", getToken: () => "tok", fetchImpl });
  const threadReads = () => urls.filter((url) => url.includes("/chat/threads/")).map((url) => url.split("/").at(-1));
  return { early: withEarlyThreadRead(chat), threadReads };
}

describe("withEarlyThreadRead", () => {
  it("hands the started read to the page's first read of that thread, and asks again after", async () => {
    const { early, threadReads } = setup();
    early.start(A);
    expect(threadReads()).toEqual([A]);
    expect((await early.client.getThread(A)).thread?.id).toBe(A);
    expect(threadReads()).toEqual([A]);
    await early.client.getThread(A);
    expect(threadReads()).toEqual([A, A]);
  });

  it("drops the started read when the page first reads another thread, or when none is named", async () => {
    const { early, threadReads } = setup();
    early.start(A);
    await early.client.getThread(B);
    await early.client.getThread(A);
    expect(threadReads()).toEqual([A, B, A]);

    early.start(null);
    await early.client.getThread(A);
    expect(threadReads()).toEqual([A, B, A, A]);
  });

  it("passes a failed read on to the page when it takes it", async () => {
    const { early } = setup(404);
    early.start(A);
    await new Promise((resolve) => setTimeout(resolve, 0));
    await expect(early.client.getThread(A)).rejects.toThrow("gone");
  });
});
