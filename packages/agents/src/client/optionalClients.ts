import { GatewayAuthError, type FetchLike } from "@orvia-studio/sdk";
import { readAgents, type Agent } from "../model/agentRecord";
import { isObject, listOf, member } from "../model/read";
import { NOT_AVAILABLE_STATUSES, readOk, transportSender, type Send } from "./agentsTransport";

// The clients of the features around agents that a gateway may not offer yet. Each answers null for
// "not here" so the gallery hides that feature's button instead of failing.

export interface FeatureClientOptions {
  gatewayBaseUrl: string;
  auth: { getToken(): string | null };
  fetchImpl?: FetchLike;
}

const senderFor = (options: FeatureClientOptions): Send =>
  transportSender({ gatewayBaseUrl: options.gatewayBaseUrl, getToken: () => options.auth.getToken(), fetchImpl: options.fetchImpl });

/** The body of a read, or null when the gateway does not offer it. */
async function readOptional(send: Send, path: string, prefix: string, notAvailable: ReadonlySet<number>): Promise<unknown> {
  const response = await send({ method: "GET", path });
  if (response.status === 401) throw new GatewayAuthError();
  if (notAvailable.has(response.status)) return null;
  return readOk(response, prefix);
}

export interface InboxPage {
  items: unknown[];
  nextOffset: number | null;
}

export interface InboxQuery {
  section?: string;
  status?: string;
  limit?: number;
  offset?: number;
}

export interface InboxClient {
  list(query: InboxQuery): Promise<InboxPage | null>;
}

export function createInboxClient(options: FeatureClientOptions): InboxClient {
  const send = senderFor(options);
  return {
    async list(query) {
      const params = new URLSearchParams();
      for (const [key, value] of Object.entries(query)) {
        if (value !== undefined && value !== "") params.set(key, String(value));
      }
      const body = await readOptional(send, `/chat/inbox/items?${params.toString()}`, "inbox", NOT_AVAILABLE_STATUSES);
      if (body === null) return null;
      const nextOffset = member(body, "nextOffset");
      return {
        items: listOf(member(body, "items")).filter(isObject),
        nextOffset: typeof nextOffset === "number" ? nextOffset : null,
      };
    },
  };
}

export interface WatchesClient {
  list(): Promise<{ watches: unknown[] } | null>;
}

export function createWatchesClient(options: FeatureClientOptions): WatchesClient {
  const send = senderFor(options);
  return {
    async list() {
      const body = await readOptional(send, "/chat/watches", "watches", NOT_AVAILABLE_STATUSES);
      return body === null ? null : { watches: listOf(member(body, "watches")) };
    },
  };
}

export const WORKSPACE_ROLES: readonly string[] = ["owner", "editor", "viewer", "user"];

export interface WorkspaceAgent {
  agent: Agent;
  role: string;
}

export interface WorkspaceAgentsClient {
  /** `supported` only when the list is non-empty and every row named a known role. */
  listWorkspace(): Promise<{ agents: WorkspaceAgent[]; supported: boolean } | null>;
}

const WORKSPACE_NOT_AVAILABLE: ReadonlySet<number> = new Set([400, 404, 405, 501]);

export function createWorkspaceAgentsClient(options: FeatureClientOptions): WorkspaceAgentsClient {
  const send = senderFor(options);
  return {
    async listWorkspace() {
      const body = await readOptional(send, "/chat/agents?scope=workspace", "workspace", WORKSPACE_NOT_AVAILABLE);
      if (body === null) return null;
      const rows = listOf(member(body, "agents"));
      let everyRoleKnown = true;
      const agents = rows.flatMap((row): WorkspaceAgent[] => {
        const [agent] = readAgents([row]);
        if (!agent || agent.status === "archived") return [];
        const role = member(row, "role");
        const known = typeof role === "string" && WORKSPACE_ROLES.includes(role);
        if (!known) everyRoleKnown = false;
        return [{ agent, role: known ? role : "owner" }];
      });
      return { agents, supported: agents.length > 0 && everyRoleKnown };
    },
  };
}
