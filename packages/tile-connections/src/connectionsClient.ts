import { pathSegment, type GatewayClient } from "@orvia-studio/sdk";
import { readReports, type ConnectionReport } from "./report";

export interface ConnectionsClient {
  /** 401 raises the unauthorized error; any other refusal "gateway error: <status>". */
  listReports(): Promise<ConnectionReport[]>;
  /** Sends the trimmed token; the client keeps no copy of it. */
  saveGitLabToken(token: string): Promise<void>;
  disconnect(providerId: string): Promise<void>;
  enableZoomContactCentre(): Promise<void>;
}

export function createConnectionsClient(gateway: Pick<GatewayClient, "getConnections" | "postProviderAction">): ConnectionsClient {
  return {
    async listReports() {
      return readReports(await gateway.getConnections());
    },
    async saveGitLabToken(token) {
      await gateway.postProviderAction("/api/providers/gitlab/pat", { token: token.trim() });
    },
    async disconnect(providerId) {
      await gateway.postProviderAction("/api/providers/" + pathSegment(providerId) + "/disconnect");
    },
    async enableZoomContactCentre() {
      await gateway.postProviderAction("/api/providers/zoom-cx/enable");
    },
  };
}
