import type { GatewayRequest } from "@orvia-studio/sdk";

/** Sends one request to the gateway with the session's headers (the SDK's request layer). */
export type GatewaySend = (request: GatewayRequest) => Promise<Response>;

export type DeliveryWindow = "anytime" | "today" | "week";

export interface BubblesState {
  waiting: boolean;
  ambientAllowed: boolean;
}

export interface ReservedBubble {
  id: string;
  body: string;
}

export interface BubblesClient {
  state(): Promise<BubblesState>;
  reserved(): Promise<ReservedBubble | null>;
  ambientShown(): Promise<void>;
  /** `auto`: the reaction popping sends by itself; it only marks the note opened when the delivery asks for no reaction. */
  react(deliveryId: string, emoji: string, auto: boolean): Promise<void>;
  send(body: string, expiry: DeliveryWindow): Promise<void>;
}

const SEND_MESSAGES: Record<number, string> = {
  429: "You have sent a lot of bubbles today. Try again later.",
  409: "Bubbles are not taking new notes right now.",
  413: "That note is too long to send.",
  400: "That note could not be sent as written.",
};

/** A failed bubbles call. `status` is 0 when no answer came; `unavailable` hides the feature. */
export class PositivityError extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly userMessage: string | null,
    readonly unavailable: boolean,
  ) {
    super(message);
    this.name = "PositivityError";
  }
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

export function createBubblesClient(sendRequest: GatewaySend): BubblesClient {
  // Whether each delivery asked for an automatic reaction, as the reserved read said.
  const autoRespond = new Map<string, boolean>();

  const call = async (
    method: string,
    path: string,
    { json, unavailableOn = [401, 403], userMessages = {} }: { json?: unknown; unavailableOn?: number[]; userMessages?: Record<number, string> } = {},
  ): Promise<Response> => {
    let response: Response;
    try {
      response = await sendRequest({ method, path, json });
    } catch {
      throw new PositivityError(`bubbles ${method} ${path} did not reach the gateway`, 0, null, false);
    }
    if (response.ok) return response;
    const status = response.status;
    throw new PositivityError(
      `bubbles ${method} ${path} failed: ${status}`,
      status,
      userMessages[status] ?? null,
      unavailableOn.includes(status),
    );
  };
  const readJson = async (response: Response): Promise<unknown> => response.json().catch(() => null);

  return {
    async state() {
      const body = await readJson(await call("GET", "/api/bubbles/state"));
      const ambient = isRecord(body) ? body["ambient"] : null;
      return {
        waiting: isRecord(body) && body["waiting"] === true,
        ambientAllowed: isRecord(ambient) && ambient["allowed"] === true,
      };
    },
    async reserved() {
      const body = await readJson(await call("GET", "/api/bubbles/reserved", { unavailableOn: [401, 403, 404] }));
      const bubble = isRecord(body) ? body["bubble"] : null;
      if (!isRecord(bubble)) return null;
      const id = bubble["deliveryId"];
      const text = typeof bubble["body"] === "string" ? bubble["body"].trim() : "";
      if (typeof id !== "string" || !UUID.test(id) || text === "") return null;
      autoRespond.set(id, bubble["autoRespond"] === true);
      return { id, body: text };
    },
    async ambientShown() {
      await call("POST", "/api/bubbles/ambient/shown", { unavailableOn: [] });
    },
    async react(deliveryId, emoji, auto) {
      // Delivery ids are UUIDs (checked when read), so they go into the path as they are.
      const base = "/api/bubbles/" + deliveryId;
      if (auto && autoRespond.get(deliveryId) !== true) {
        await call("POST", base + "/viewed");
        return;
      }
      await call("POST", base + "/respond", { json: { responseKind: "reaction", values: [{ choiceKey: emoji }] } });
    },
    async send(body, expiry) {
      await call("POST", "/api/bubbles/messages", {
        json: { kind: "positivity", body, expiry },
        userMessages: SEND_MESSAGES,
      });
    },
  };
}
