import { GatewayAuthError, sendGatewayRequest, type GatewayConnection } from "@orvia-studio/sdk";

export const AUTHORING_FLAGS = [
  "agentToolScopeV1",
  "agentPlansV1",
  "agentRevisionsV1",
  "draftRunV1",
  "draftRunRestoreV1",
  "flowAuthoringV1",
  "flowManualRunsV1",
  "flowSchedulesV1",
  "flowActionsV1",
  "flowBranchesV1",
  "flowReviewV1",
  "flowConversationV1",
] as const;

export type AuthoringFlag = (typeof AUTHORING_FLAGS)[number];
export type AuthoringCapabilities = Record<AuthoringFlag, boolean>;

// Only schema version 1 objects are understood; each flag is on only for a literal true.
export function readAuthoringCapabilities(body: unknown): AuthoringCapabilities | null {
  if (typeof body !== "object" || body === null || Array.isArray(body)) return null;
  const record = body as Record<string, unknown>;
  if (record.schemaVersion !== 1) return null;
  return Object.fromEntries(AUTHORING_FLAGS.map((flag) => [flag, record[flag] === true])) as AuthoringCapabilities;
}

export function createAuthoringCapabilitiesClient(connection: GatewayConnection) {
  return {
    async get(): Promise<AuthoringCapabilities | null> {
      const response = await sendGatewayRequest(connection, {
        method: "GET",
        path: "/chat/authoring-capabilities",
        sessionId: false,
      });
      if (response.status === 401) throw new GatewayAuthError();
      if (response.status === 404) return null;
      if (!response.ok) throw new Error("Authoring capabilities could not be loaded");
      let body: unknown;
      try {
        body = await response.json();
      } catch {
        return null;
      }
      return readAuthoringCapabilities(body);
    },
  };
}

export type AuthoringCapabilitiesClient = ReturnType<typeof createAuthoringCapabilitiesClient>;

export async function gateAutomationsLink(doc: Document, client: AuthoringCapabilitiesClient): Promise<void> {
  const link = doc.querySelector<HTMLElement>('.bw-nav a[href="/automations"]');
  if (!link) return;
  link.hidden = true;
  try {
    link.hidden = (await client.get())?.flowAuthoringV1 !== true;
  } catch {
    link.hidden = true;
  }
}
