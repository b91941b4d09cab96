import { describe, expect, it } from "vitest";
import type { GatewayRequest } from "@orvia-studio/sdk";
import { createBubblesClient, PositivityError } from "./bubblesClient";

const ID = "5a80113f-8978-408c-9f49-0dbe6f8daab5";

function clientAnswering(status: number, body: unknown = null) {
  const sent: GatewayRequest[] = [];
  const client = createBubblesClient(async (request) => {
    sent.push(request);
    return new Response(body === null ? null : JSON.stringify(body), { status });
  });
  return { client, sent };
}

async function failure(run: () => Promise<unknown>): Promise<PositivityError> {
  try {
    await run();
  } catch (error) {
    if (error instanceof PositivityError) return error;
    throw error;
  }
  throw new Error("did not fail");
}

describe("bubbles client", () => {
  it.each([
    [{ bubble: { deliveryId: ID, body: "  Thank you  " } }, { id: ID, body: "Thank you" }],
    [{ bubble: { deliveryId: "not-a-uuid", body: "Thank you" } }, null],
    [{ bubble: { deliveryId: ID, body: "   " } }, null],
    [{ bubble: { deliveryId: ID, body: 3 } }, null],
    [{ bubble: null }, null],
    ["text", null],
  ])("reads the reserved bubble %j as %j", async (answer, expected) => {
    expect(await clientAnswering(200, answer).client.reserved()).toEqual(expected);
  });

  it("reads the state as true only where the answer says exactly true", async () => {
    expect(await clientAnswering(200, { waiting: "yes", ambient: { allowed: true } }).client.state()).toEqual({
      waiting: false,
      ambientAllowed: true,
    });
  });

  it("marks an automatic reaction viewed unless the delivery asked to respond, and sends a chosen one", async () => {
    for (const [autoRespond, path] of [
      [false, `/api/bubbles/${ID}/viewed`],
      [true, `/api/bubbles/${ID}/respond`],
    ] as const) {
      const { client, sent } = clientAnswering(200, { bubble: { deliveryId: ID, body: "Hi", autoRespond } });
      await client.reserved();
      await client.react(ID, "💙", true);
      await client.react(ID, "🐟", false);
      expect(sent.slice(1).map((request) => request.path)).toEqual([path, `/api/bubbles/${ID}/respond`]);
      expect(sent[2]!.json).toEqual({ responseKind: "reaction", values: [{ choiceKey: "🐟" }] });
    }
  });

  it.each([
    [429, "You have sent a lot of bubbles today. Try again later.", false],
    [409, "Bubbles are not taking new notes right now.", false],
    [413, "That note is too long to send.", false],
    [400, "That note could not be sent as written.", false],
    [500, null, false],
    [403, null, true],
  ])("a send answered %i gives %j (unavailable %s)", async (status, userMessage, unavailable) => {
    const error = await failure(() => clientAnswering(status).client.send("Hi", "today"));
    expect(error).toMatchObject({ status, userMessage, unavailable, message: `bubbles POST /api/bubbles/messages failed: ${status}` });
  });

  it("counts 404 as unavailable only for the reserved read, and never for ambientShown", async () => {
    expect((await failure(() => clientAnswering(404).client.reserved())).unavailable).toBe(true);
    expect((await failure(() => clientAnswering(404).client.state())).unavailable).toBe(false);
    expect((await failure(() => clientAnswering(401).client.ambientShown())).unavailable).toBe(false);
  });

  it("reports a request that never reached the gateway with status 0", async () => {
    const client = createBubblesClient(() => Promise.reject(new TypeError("offline")));
    expect(await failure(() => client.state())).toMatchObject({
      status: 0,
      message: "bubbles GET /api/bubbles/state did not reach the gateway",
    });
  });
});
