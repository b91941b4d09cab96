import { pathSegment, type GatewayClient } from "@orvia-studio/sdk";
import { isRecord } from "../client/appSummary";

export interface GrantsClient {
  getGrants(appId: string): Promise<string[]>;
  /** Adds to what the caller already approved; answers everything the caller now holds. */
  addGrants(appId: string, names: readonly string[]): Promise<string[]>;
  revokeGrants(appId: string): Promise<void>;
  /**
   * Leaves the caller holding exactly `ticked`. The gateway only adds on POST, so when something
   * granted before is now unticked, everything is cleared first and the ticked set sent after: a
   * failure between the two leaves fewer grants, never more.
   */
  saveGrants(appId: string, grantedBefore: readonly string[], ticked: readonly string[]): Promise<string[]>;
}

function readGrants(body: unknown): string[] {
  const grants = isRecord(body) && Array.isArray(body.grants) ? body.grants : [];
  return grants.filter((name): name is string => typeof name === "string");
}

export function createGrantsClient(gateway: Pick<GatewayClient, "requestJson">): GrantsClient {
  const path = (appId: string) => "/api/apps/" + pathSegment(appId) + "/grants";
  const client: GrantsClient = {
    async getGrants(appId) {
      return readGrants(await gateway.requestJson("GET", path(appId)));
    },
    async addGrants(appId, names) {
      return readGrants(await gateway.requestJson("POST", path(appId), { tools: [...names] }));
    },
    async revokeGrants(appId) {
      await gateway.requestJson("DELETE", path(appId));
    },
    async saveGrants(appId, grantedBefore, ticked) {
      const kept = new Set(ticked);
      if (grantedBefore.some((name) => !kept.has(name))) {
        await client.revokeGrants(appId);
        if (ticked.length === 0) return [];
      }
      return client.addGrants(appId, ticked);
    },
  };
  return client;
}
