import { pathSegment, type GatewayClient } from "@orvia-studio/sdk";
import { isRecord } from "../client/appSummary";
import type { ToolMetadata } from "./capabilities";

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
  /** The gateway's tool list, which says what each tool can do. */
  listGatewayTools(): Promise<ToolMetadata[]>;
}

function readGrants(body: unknown): string[] {
  const grants = isRecord(body) && Array.isArray(body.grants) ? body.grants : [];
  return grants.filter((name): name is string => typeof name === "string");
}

function readToolMetadata(entry: unknown): ToolMetadata | null {
  if (!isRecord(entry) || typeof entry.name !== "string") return null;
  const tool: ToolMetadata = { name: entry.name };
  if (typeof entry.title === "string") tool.title = entry.title;
  if (typeof entry.description === "string") tool.description = entry.description;
  // Any other tier (the gateway also says "unclassified") tells nothing.
  if (entry.tier === "read" || entry.tier === "write") tool.tier = entry.tier;
  for (const flag of ["readOnly", "irreversible", "destructive"] as const) {
    if (typeof entry[flag] === "boolean") tool[flag] = entry[flag];
  }
  return tool;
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
    async listGatewayTools() {
      const body = await gateway.requestJson("GET", "/chat/tools");
      const tools = isRecord(body) && Array.isArray(body.tools) ? body.tools : [];
      return tools.map(readToolMetadata).filter((tool): tool is ToolMetadata => tool !== null);
    },
  };
  return client;
}
