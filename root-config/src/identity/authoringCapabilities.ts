import {
  GatewayAuthError,
  readAuthoringCapabilities,
  sendGatewayRequest,
  type AuthoringCapabilities,
  type GatewayConnection,
} from "@orvia-studio/sdk";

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
