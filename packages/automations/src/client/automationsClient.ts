import { pathSegment, readJsonOrNull, type FetchLike, type GatewayRequest } from "@orvia-studio/sdk";
import { AutomationsError, AutomationsUnauthorizedError, DraftConflictError, FlowValidationError } from "./errors";
import { sendFlowRequest } from "./flowRequest";
import {
  readActivation,
  readAgentRevision,
  readDraft,
  readFlow,
  readFlowSummary,
  readPublishedRevision,
  readScheduleRevision,
} from "./flowReaders";
import type {
  Activation,
  AgentRevision,
  Flow,
  FlowDraft,
  FlowSummary,
  OwnedAgent,
  PublishedFlowRevision,
  ScheduleRevision,
} from "./flowTypes";
import { isObject, isUuid, own, readIssues } from "./readers";

export interface AutomationsClientOptions {
  gatewayBaseUrl: string;
  getToken: () => string | null;
  fetchImpl?: FetchLike;
  /** Runs at once when creating a flow meets a 401 (the session-expired bounce). */
  onCreateUnauthorized?: () => void;
}

export type DraftInput = Omit<FlowDraft, "version"> & { expectedVersion: number };

export interface AutomationsClient {
  listFlows(): Promise<FlowSummary[]>;
  createFlow(name: string, operationKey: string): Promise<Flow>;
  getFlow(id: string): Promise<Flow>;
  saveDraft(id: string, draft: DraftInput): Promise<FlowDraft>;
  publishFlow(id: string, expectedVersion: number): Promise<PublishedFlowRevision>;
  listOwnedAgents(signal?: AbortSignal): Promise<OwnedAgent[]>;
  getPublishedAgentRevision(agentId: string, signal?: AbortSignal): Promise<AgentRevision>;
  getOwnedAgentRevision(revisionId: string, signal?: AbortSignal): Promise<AgentRevision>;
  getFlowActivation(id: string, signal?: AbortSignal): Promise<Activation | null>;
  getScheduleRevision(id: string, revisionId: string, signal?: AbortSignal): Promise<ScheduleRevision>;
  enableFlowSchedule(id: string, revisionId: string): Promise<Activation>;
  pauseFlowSchedule(id: string): Promise<Activation>;
}

const UNSUPPORTED_SCHEDULE =
  "Edit the private draft steps and schedule inputs, then save and publish a corrected version before enabling the schedule.";
const SCHEDULE_FAILED = "This schedule could not be updated. Reload its status before trying again.";

/** A flow id placed into a path: a UUID, percent-encoded. */
function flowPath(id: string, rest = ""): string {
  if (!isUuid(id)) throw new AutomationsError("This automation is unavailable.");
  return "/chat/flows/" + pathSegment(id) + rest;
}

export function createAutomationsClient(options: AutomationsClientOptions): AutomationsClient {
  const connection = { gatewayBaseUrl: options.gatewayBaseUrl, getToken: options.getToken, fetchImpl: options.fetchImpl };

  const send = (request: GatewayRequest, failure: string) => sendFlowRequest(connection, request, failure);

  async function okBody(request: GatewayRequest, failure: string): Promise<unknown> {
    const response = await send(request, failure);
    if (!response.ok) throw new AutomationsError(failure);
    const body = await readJsonOrNull(response);
    if (!isObject(body)) throw new AutomationsError(failure);
    return body;
  }

  async function agentRevision(path: string, matches: (revision: AgentRevision) => boolean, signal?: AbortSignal) {
    const failure = "This published agent revision is unavailable";
    const body = (await okBody({ method: "GET", path, signal }, failure)) as Record<string, unknown>;
    const revision = readAgentRevision(own(body, "revision"));
    if (!revision || !matches(revision)) throw new AutomationsError(failure);
    return revision;
  }

  // The activation a schedule change answered, unread: each caller confirms what it asked for.
  async function scheduleChange(request: GatewayRequest): Promise<unknown> {
    const response = await send(request, SCHEDULE_FAILED);
    const body = await readJsonOrNull(response);
    if (response.status === 422 && isObject(body) && own(body, "error") === "invalid_flow") {
      const issues = readIssues(own(body, "issues"));
      if (issues?.some((issue) => issue.code === "unsupported_execution")) throw new AutomationsError(UNSUPPORTED_SCHEDULE);
    }
    if (!response.ok || !isObject(body)) throw new AutomationsError(SCHEDULE_FAILED);
    return own(body, "activation");
  }

  return {
    async listFlows() {
      const body = (await okBody({ method: "GET", path: "/chat/flows" }, "Your automations could not be loaded")) as Record<string, unknown>;
      const flows = own(body, "flows");
      if (!Array.isArray(flows)) return [];
      return flows.map(readFlowSummary).filter((flow): flow is FlowSummary => flow !== null);
    },

    async createFlow(name, operationKey) {
      const failure = "Your automation could not be created";
      let body: unknown;
      try {
        body = await okBody({ method: "POST", path: "/chat/flows", json: { name, operationKey } }, failure);
      } catch (error) {
        if (error instanceof AutomationsUnauthorizedError) options.onCreateUnauthorized?.();
        throw error;
      }
      const flow = readFlow(own(body as Record<string, unknown>, "flow"));
      if (!flow || flow === "no-draft") throw new AutomationsError(failure);
      return flow;
    },

    async getFlow(id) {
      const body = (await okBody({ method: "GET", path: flowPath(id) }, "This automation could not be loaded")) as Record<
        string,
        unknown
      >;
      const flow = readFlow(own(body, "flow"));
      if (flow === "no-draft") throw new AutomationsError("This automation draft is unavailable");
      if (!flow || flow.id.toLowerCase() !== id.toLowerCase()) throw new AutomationsError("This automation could not be loaded");
      return flow;
    },

    async saveDraft(id, draft) {
      const failure = "Your changes could not be saved";
      const response = await send({ method: "PUT", path: flowPath(id, "/draft"), json: draft }, failure);
      const body = await readJsonOrNull(response);
      if (response.status === 409 && isObject(body) && own(body, "error") === "draft_changed") throw new DraftConflictError();
      if (!response.ok || !isObject(body)) throw new AutomationsError(failure);
      const saved = readDraft(own(body, "draft"));
      if (!saved) throw new AutomationsError("The saved automation draft is unavailable");
      return saved;
    },

    async publishFlow(id, expectedVersion) {
      const failure = "This automation could not be published";
      const response = await send({ method: "POST", path: flowPath(id, "/publish"), json: { expectedVersion } }, failure);
      const body = await readJsonOrNull(response);
      if (response.status === 409 && isObject(body) && own(body, "error") === "draft_changed") throw new DraftConflictError();
      if (response.status === 422 && isObject(body) && own(body, "error") === "invalid_flow") {
        const issues = readIssues(own(body, "issues"));
        if (issues) throw new FlowValidationError(issues);
      }
      if (response.status !== 201 || !isObject(body)) throw new AutomationsError(failure);
      const revision = readPublishedRevision(own(body, "revision"), id, expectedVersion);
      if (!revision) throw new AutomationsError("The published automation revision is unavailable");
      return revision;
    },

    async listOwnedAgents(signal) {
      const failure = "Your published agents are unavailable";
      const body = (await okBody({ method: "GET", path: "/chat/agents", signal }, failure)) as Record<string, unknown>;
      const agents = own(body, "agents");
      if (!Array.isArray(agents)) throw new AutomationsError(failure);
      return agents.flatMap((agent): OwnedAgent[] => {
        if (!isObject(agent)) return [];
        const agentId = own(agent, "id");
        const name = own(agent, "name");
        const role = own(agent, "role");
        const owned = role === undefined || role === "owner";
        const named = typeof name === "string" && name.trim() !== "" && name.length <= 200;
        return isUuid(agentId) && named && own(agent, "status") === "published" && owned ? [{ id: agentId, name }] : [];
      });
    },

    getPublishedAgentRevision(agentId, signal) {
      if (!isUuid(agentId)) return Promise.reject(new AutomationsError("This published agent revision is unavailable"));
      return agentRevision(
        "/chat/agents/" + pathSegment(agentId) + "/published-revision",
        (revision) => revision.agentId.toLowerCase() === agentId.toLowerCase(),
        signal,
      );
    },

    getOwnedAgentRevision(revisionId, signal) {
      if (!isUuid(revisionId)) return Promise.reject(new AutomationsError("This published agent revision is unavailable"));
      return agentRevision(
        "/chat/agent-revisions/" + pathSegment(revisionId),
        (revision) => revision.revisionId.toLowerCase() === revisionId.toLowerCase(),
        signal,
      );
    },

    async getFlowActivation(id, signal) {
      const failure = "The saved schedule could not be read.";
      const body = (await okBody({ method: "GET", path: flowPath(id, "/activation"), signal }, failure)) as Record<string, unknown>;
      if (!Object.prototype.hasOwnProperty.call(body, "activation")) throw new AutomationsError(failure);
      const value = own(body, "activation");
      if (value === null) return null;
      const activation = readActivation(value, id);
      if (!activation) throw new AutomationsError("The saved schedule could not be read. Reload its status before trying again.");
      return activation;
    },

    async getScheduleRevision(id, revisionId, signal) {
      if (!isUuid(revisionId)) throw new AutomationsError("Choose an available published version.");
      const failure = "The saved schedule version could not be loaded.";
      const body = (await okBody(
        { method: "GET", path: flowPath(id, "/revisions/" + pathSegment(revisionId)), signal },
        failure,
      )) as Record<string, unknown>;
      const revision = readScheduleRevision(own(body, "revision"), id);
      if (revision === "no-schedule") throw new AutomationsError("Choose a published version with a saved schedule.");
      if (!revision || revision.id.toLowerCase() !== revisionId.toLowerCase()) throw new AutomationsError(failure);
      return revision;
    },

    async enableFlowSchedule(id, revisionId) {
      const path = flowPath(id, "/activation");
      if (!isUuid(revisionId)) throw new AutomationsError("Choose an available published version.");
      const activation = await scheduleChange({ method: "POST", path, json: { revisionId } });
      const read = readActivation(activation, id);
      if (!read || !read.enabled || read.activeRevisionId.toLowerCase() !== revisionId.toLowerCase()) {
        throw new AutomationsError("Schedule activation could not be confirmed. Reload its status.");
      }
      return read;
    },

    async pauseFlowSchedule(id) {
      const path = flowPath(id, "/pause");
      const activation = await scheduleChange({ method: "POST", path });
      const read = readActivation(activation, id);
      if (!read || read.enabled) throw new AutomationsError("Pausing could not be confirmed. Reload the schedule status.");
      return read;
    },
  };
}
