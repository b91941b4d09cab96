// The window messages between an artifact frame and the page that hosts it. Both sides send the same
// envelope; anything without the marker is someone else's message and is ignored.
export const BRIDGE_MARKER = 1;

export type BridgeMessageType =
  | "ready"
  | "init"
  | "theme-changed"
  | "tool-call"
  | "tool-result"
  | "complete"
  | "complete-result"
  | "grants-changed";

export interface BridgeEnvelope {
  orvia: typeof BRIDGE_MARKER;
  type: string;
  id?: string;
  payload?: unknown;
}

export function envelope(type: BridgeMessageType, id?: string, payload?: unknown): BridgeEnvelope {
  const message: BridgeEnvelope = { orvia: BRIDGE_MARKER, type };
  if (id !== undefined) message.id = id;
  if (payload !== undefined) message.payload = payload;
  return message;
}

export function readEnvelope(data: unknown): BridgeEnvelope | null {
  if (typeof data !== "object" || data === null) return null;
  const candidate = data as Partial<BridgeEnvelope>;
  if (candidate.orvia !== BRIDGE_MARKER || typeof candidate.type !== "string") return null;
  if (candidate.id !== undefined && typeof candidate.id !== "string") return null;
  return candidate as BridgeEnvelope;
}
