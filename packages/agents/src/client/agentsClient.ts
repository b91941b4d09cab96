import { pathSegment, readAuthoringCapabilities, type AuthoringCapabilities, type FetchLike } from "@orvia-studio/sdk";
import { readAgent, readAgents, type Agent } from "../model/agentRecord";
import { isObject, listOf, member } from "../model/read";
import { readNeedsAttention, readRun, readSummary, type AgentRun, type NeedsAttentionRun, type RunSummary } from "../model/runs";
import { readCatalog, type CatalogTool } from "../model/tools";
import {
  GatewayAuthError,
  GatewayRequestError,
  isUnauthorized,
  readOk,
  refusalText,
  transportSender,
  type Send,
} from "./agentsTransport";
import { createDraftTestRequests, type DraftTestRequests } from "./draftTestRequests";

export interface AgentsClientOptions {
  gatewayBaseUrl: string;
  auth: { getToken(): string | null };
  fetchImpl?: FetchLike;
}

export interface Department {
  slug: string;
  label: string;
}

export interface TagCount {
  tag: string;
  count: number;
}

export type PublishResult = { ok: true; agent: Agent } | { ok: false; error: string };
export type RevertResult = { ok: true; agent: Agent } | { ok: false; stale: string[]; error?: string };
export type RunStartResult =
  | { ok: true; runId: string }
  | { ok: false; error: string; status: number; fields: unknown };
export type PollAnswer =
  | { kind: "run"; run: AgentRun }
  | { kind: "gone" }
  | { kind: "disabled"; error: string }
  | { kind: "unavailable" };

export const RUN_LOG_LIMIT = 200;
const CANNOT_RUN = "This agent cannot be run right now.";

export interface AgentsClient extends DraftTestRequests {
  listAgentsWithFlags(): Promise<{ agents: Agent[]; autonomyRelaxed: boolean }>;
  listAgents(): Promise<Agent[]>;
  listAgentCatalog(): Promise<Agent[]>;
  createAgent(body: Record<string, unknown>): Promise<Agent>;
  updateAgent(id: string, patch: Record<string, unknown>): Promise<Agent>;
  setAgentArt(id: string, imageId: string | null): Promise<Agent>;
  deleteAgent(id: string): Promise<void>;
  saveDraft(id: string, draft: Record<string, unknown>): Promise<Agent>;
  discardDraft(id: string): Promise<Agent>;
  publishDraft(id: string, expectedDraft: unknown): Promise<PublishResult>;
  revertDraft(id: string, fields: unknown[]): Promise<RevertResult>;
  listDepartments(): Promise<Department[]>;
  listAgentTags(): Promise<TagCount[]>;
  listTools(): Promise<CatalogTool[]>;
  listModels(): Promise<unknown[]>;
  listSkills(): Promise<unknown[]>;
  getAuthoringCapabilities(): Promise<AuthoringCapabilities | null>;
  createAgentThread(id: string, approvalMode: string, purpose?: string): Promise<{ id: string; purpose: "build" | null }>;
  getBuildThread(id: string): Promise<string | null | "unsupported">;
  setThreadApprovalMode(threadId: string, mode: string): Promise<void>;
  runSummaries(): Promise<RunSummary[]>;
  needsAttention(): Promise<NeedsAttentionRun[]>;
  listRuns(agentId: string, signal?: AbortSignal): Promise<AgentRun[]>;
  runAgent(agentId: string): Promise<RunStartResult>;
  startRun(agentId: string, inputs: Record<string, unknown>): Promise<RunStartResult>;
  pollRun(runId: string, waitSeconds: number, signal?: AbortSignal): Promise<PollAnswer>;
}

function agentOf(body: unknown): Agent {
  const agent = readAgent(member(body, "agent"));
  if (!agent) throw new GatewayRequestError("agents error: malformed agent", 200, undefined);
  return agent;
}

const agentPath = (id: string, rest = "") => `/chat/agents/${pathSegment(id)}${rest}`;

/** Lists whose failure is not worth an error on screen: any refusal but a signed-out session reads as empty. */
async function emptyUnlessSignedOut<T>(load: () => Promise<T[]>): Promise<T[]> {
  try {
    return await load();
  } catch (error) {
    if (isUnauthorized(error)) throw error;
    return [];
  }
}

export function createAgentsClient(options: AgentsClientOptions): AgentsClient {
  const send: Send = transportSender({
    gatewayBaseUrl: options.gatewayBaseUrl,
    getToken: () => options.auth.getToken(),
    fetchImpl: options.fetchImpl,
  });
  const get = async (path: string, signal?: AbortSignal) => readOk(await send({ method: "GET", path, signal }));
  const write = async (method: string, path: string, json?: unknown) => readOk(await send({ method, path, json }));

  async function startRunRequest(agentId: string, json: unknown, refused: readonly number[]): Promise<RunStartResult> {
    const response = await send({ method: "POST", path: agentPath(agentId, "/run"), json });
    if (response.status === 401) throw new GatewayAuthError();
    if (refused.includes(response.status)) {
      const { text, body } = await refusalText(response, CANNOT_RUN);
      return { ok: false, error: text, status: response.status, fields: member(body, "fields") };
    }
    const body = await readOk(response);
    const runId = member(body, "runId");
    if (typeof runId !== "string") throw new GatewayRequestError(CANNOT_RUN, response.status, undefined);
    return { ok: true, runId };
  }

  return {
    async listAgentsWithFlags() {
      const body = await get("/chat/agents");
      return { agents: readAgents(member(body, "agents")), autonomyRelaxed: member(body, "autonomyRelaxed") === true };
    },
    async listAgents() {
      return readAgents(member(await get("/chat/agents"), "agents"));
    },
    async listAgentCatalog() {
      return readAgents(member(await get("/chat/agents/catalog"), "agents"));
    },
    async createAgent(body) {
      return agentOf(await write("POST", "/chat/agents", body));
    },
    async updateAgent(id, patch) {
      return agentOf(await write("PATCH", agentPath(id), patch));
    },
    async setAgentArt(id, imageId) {
      const agent = agentOf(await write("PATCH", agentPath(id), { iconImageId: imageId }));
      if (agent.iconImageId !== imageId) throw new GatewayRequestError("The art was not saved.", 200, undefined);
      return agent;
    },
    async deleteAgent(id) {
      await write("DELETE", agentPath(id));
    },
    async saveDraft(id, draft) {
      return agentOf(await write("PUT", agentPath(id, "/draft"), draft));
    },
    async discardDraft(id) {
      return agentOf(await write("DELETE", agentPath(id, "/draft")));
    },
    async publishDraft(id, expectedDraft) {
      const response = await send({ method: "POST", path: agentPath(id, "/publish"), json: { expectedDraft } });
      if (response.status === 409) {
        return { ok: false, error: (await refusalText(response, "this draft cannot be published yet")).text };
      }
      return { ok: true, agent: agentOf(await readOk(response)) };
    },
    async revertDraft(id, fields) {
      const response = await send({ method: "POST", path: agentPath(id, "/draft/revert"), json: { fields } });
      if (response.status === 401) throw new GatewayAuthError();
      if (response.status === 409) {
        const { body } = await refusalText(response, "");
        return { ok: false, stale: listOf(member(body, "stale")).filter((name): name is string => typeof name === "string") };
      }
      if (!response.ok) {
        return { ok: false, stale: [], error: (await refusalText(response, `agents error: ${response.status}`)).text };
      }
      return { ok: true, agent: agentOf(await readOk(response)) };
    },
    async listDepartments() {
      return listOf(member(await get("/chat/agents/departments"), "departments")).flatMap((entry): Department[] =>
        isObject(entry) && typeof entry["slug"] === "string" && typeof entry["label"] === "string"
          ? [{ slug: entry["slug"], label: entry["label"] }]
          : [],
      );
    },
    listAgentTags: () =>
      emptyUnlessSignedOut(async () =>
        listOf(member(await get("/chat/agents/tags?limit=200"), "tags")).flatMap((entry): TagCount[] =>
          isObject(entry) && typeof entry["tag"] === "string" && typeof entry["count"] === "number"
            ? [{ tag: entry["tag"], count: entry["count"] }]
            : [],
        ),
      ),
    async listTools() {
      return readCatalog(member(await get("/chat/tools"), "tools"));
    },
    listModels: () =>
      emptyUnlessSignedOut(async () => {
        const body = await get("/chat/models");
        const fallback = member(body, "default");
        return listOf(member(body, "models")).map((model) =>
          isObject(model) && model["id"] === fallback ? { ...model, default: true } : model,
        );
      }),
    listSkills: () => emptyUnlessSignedOut(async () => listOf(member(await get("/chat/skills"), "skills"))),
    async getAuthoringCapabilities() {
      const response = await send({ method: "GET", path: "/chat/authoring-capabilities" });
      if (response.status === 404) return null;
      return readAuthoringCapabilities(await readOk(response));
    },
    async createAgentThread(id, approvalMode, purpose) {
      const body = await write("POST", "/chat/threads", { agentId: id, approvalMode, ...(purpose ? { purpose } : {}) });
      const threadId = member(body, "id") ?? member(member(body, "thread"), "id");
      if (typeof threadId !== "string") throw new GatewayRequestError("agents error: malformed thread", 200, undefined);
      const given = member(body, "purpose") ?? member(member(body, "thread"), "purpose");
      return { id: threadId, purpose: given === "build" ? "build" : null };
    },
    async getBuildThread(id) {
      let response: Response;
      try {
        response = await send({ method: "GET", path: agentPath(id, "/build-thread") });
      } catch {
        return "unsupported";
      }
      if (response.status === 401) throw new GatewayAuthError();
      if (!response.ok) return "unsupported";
      const body = await response.json().catch(() => null);
      if (!isObject(body) || !Object.hasOwn(body, "threadId")) return "unsupported";
      const threadId = body["threadId"];
      if (threadId === null) return null;
      return typeof threadId === "string" && threadId !== "" ? threadId : "unsupported";
    },
    async setThreadApprovalMode(threadId, mode) {
      await write("PATCH", `/chat/threads/${pathSegment(threadId)}`, { approvalMode: mode });
    },
    async runSummaries() {
      return listOf(member(await get("/chat/agent-runs/summary"), "summaries"))
        .map(readSummary)
        .filter((summary): summary is RunSummary => summary !== null);
    },
    async needsAttention() {
      return listOf(member(await get("/chat/agent-runs/needs-attention"), "runs"))
        .map(readNeedsAttention)
        .filter((run): run is NeedsAttentionRun => run !== null);
    },
    async listRuns(agentId, signal) {
      return listOf(member(await get(agentPath(agentId, `/runs?limit=${RUN_LOG_LIMIT}`), signal), "runs"))
        .map(readRun)
        .filter((run): run is AgentRun => run !== null);
    },
    runAgent: (agentId) => startRunRequest(agentId, undefined, [409, 503]),
    startRun: (agentId, inputs) => startRunRequest(agentId, { inputs }, [400, 404, 409, 503]),
    async pollRun(runId, waitSeconds, signal) {
      const response = await send({ method: "GET", path: `/chat/agent-runs/${pathSegment(runId)}?wait=${waitSeconds}`, signal });
      if (response.status === 404) return { kind: "gone" };
      if (response.status === 409) return { kind: "disabled", error: (await refusalText(response, "Typed runs are off here.")).text };
      if (response.status === 503) return { kind: "unavailable" };
      const run = readRun(await readOk(response));
      return run ? { kind: "run", run } : { kind: "unavailable" };
    },
    ...createDraftTestRequests(send),
  };
}
