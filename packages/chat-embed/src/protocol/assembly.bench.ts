// Client assembly cost per chunk: a 300-chunk streamed answer through the whole direct path (frame
// parsing, chunk validation, the SDK's assembly and our message operations), beside a reference that only
// splits the same frames and parses their JSON. Divide each mean by 300 for the cost of one chunk.
// Run: npx vitest bench --run packages/chat
import { bench, describe } from "vitest";
import { directFrames } from "../testing/fakeGateway";
import { scriptedGateway, startSession, userMessage } from "../testing/turnHarness";

const CHUNKS = 300;
const chunks: unknown[] = [
  { type: "start", messageId: "a1" },
  { type: "text-start", id: "t" },
  ...Array.from({ length: CHUNKS - 3 }, (_, i) => ({ type: "text-delta", id: "t", delta: `token${i} ` })),
  { type: "text-end", id: "t" },
];
const frames = directFrames(chunks);

describe(`${CHUNKS} streamed chunks`, () => {
  bench("reference: split frames and parse JSON", () => {
    for (const frame of frames) {
      const data = frame.replace(/^data: /, "").trim();
      if (data !== "[DONE]") JSON.parse(data);
    }
  });

  bench("client: transport, validation and assembly", async () => {
    const gateway = scriptedGateway({ "POST /chat/threads/th/messages": [{ pieces: frames }] });
    const session = startSession(gateway, { messages: [userMessage("go")] });
    await session.chat.regenerate();
  });
});
