import {
  ensureGatewayOk,
  GatewayAuthError,
  pathSegment,
  readGatewayJson,
  readJsonOrNull,
  sendGatewayRequest,
  type GatewayConnection,
} from "@orvia-studio/sdk";
import { APPROVAL_RETRY_DELAYS_MS, postWithNotReadyRetry, type ApprovalRetryHooks } from "./approvalPost";
import { chatErrorText, DocumentGoneError } from "./errors";
import {
  listOf,
  member,
  readAgentAccess,
  readDocumentViewLink,
  readDownloadUrl,
  readModels,
  readSkills,
  readThreadDetail,
  stringField,
  type AgentAccess,
  type ApprovalMode,
  type ChatModel,
  type ChatThread,
  type DocumentViewLink,
  type SavedSkill,
  type SkillSummary,
  type ThreadDetail,
} from "./records";

export interface ChatClientOptions extends GatewayConnection {
  approvalRetryDelaysMs?: readonly number[];
}

export interface QuestionBinding {
  interactionId?: string;
  messageId?: string;
}

export type AnswerResult =
  | { ok: true }
  | { ok: false; status: number; error: string; reason?: string; code?: string };

export interface ApprovalDecisionOptions extends ApprovalRetryHooks {
  interactionId?: string;
}

/** One decision on a pending approval, as every layer from a card down to the client passes it on. */
export type ApprovalDecision = [
  approvalId: string,
  approved: boolean,
  reason?: string,
  acknowledgedReason?: string,
  options?: ApprovalDecisionOptions,
];

export interface SkillDraft {
  /** Lives in the content's front matter; not sent separately. */
  name: string;
  content: string;
  /** The name of an existing skill this draft overwrites. */
  replaces?: string;
}

export interface ChatClient {
  listThreads(options?: { excludeWorkspaceAgents?: boolean }): Promise<ChatThread[]>;
  createThread(approvalMode?: ApprovalMode): Promise<ChatThread>;
  setThreadApprovalMode(threadId: string, approvalMode: ApprovalMode): Promise<ChatThread>;
  renameThread(threadId: string, title: string): Promise<ChatThread>;
  getThread(threadId: string): Promise<ThreadDetail>;
  savePersonalMemory(text: string, sourceThreadId: string, idempotencyKey?: string): Promise<void>;
  /** The agent's name and the caller's role on it; null when the gateway has no such agent for the caller. */
  readAgentAccess(agentId: string): Promise<AgentAccess | null>;
  saveAgentMemory(agentId: string, text: string, sourceThreadId: string, idempotencyKey?: string): Promise<void>;
  answerQuestion(threadId: string, toolCallId: string, answer: unknown, binding?: QuestionBinding): Promise<AnswerResult>;
  resolveApproval(threadId: string, ...decision: ApprovalDecision): Promise<void>;
  /** Asks the gateway to stop a running turn; resolves once the stop is saved (or the turn had ended). */
  stopTurn(threadId: string, turnId: string): Promise<void>;
  mintDocumentLink(documentId: string): Promise<string>;
  mintDocumentViewLink(documentId: string): Promise<DocumentViewLink>;
  listTools(): Promise<unknown[]>;
  listToolPermissions(): Promise<unknown>;
  setToolPermission(toolName: string, effect: string): Promise<unknown>;
  clearToolPermission(toolName: string): Promise<void>;
  listConnectorRules(): Promise<unknown[]>;
  setConnectorRule(
    connector: string,
    capability: string,
    effect: string,
  ): Promise<{ connectorRule: unknown; clearedToolSettings: unknown[] }>;
  clearConnectorRule(connector: string, capability: string): Promise<void>;
  listSkills(): Promise<SkillSummary[]>;
  saveSkillDraft(draft: SkillDraft): Promise<SavedSkill>;
  listModels(): Promise<ChatModel[]>;
}

const threadPath = (threadId: string) => "/chat/threads/" + pathSegment(threadId);

// A memory the assistant proposed, as the personal and the agent memory routes take it.
function memoryProposal(text: string, sourceThreadId: string, idempotencyKey: string | undefined) {
  return { text, proposedByModel: true, sourceThreadId, ...(idempotencyKey === undefined ? {} : { idempotencyKey }) };
}

export function createChatClient(options: ChatClientOptions): ChatClient {
  const retryDelays = options.approvalRetryDelaysMs ?? APPROVAL_RETRY_DELAYS_MS;
  const request = (method: string, path: string, json?: unknown) => sendGatewayRequest(options, { method, path, json });
  const json = async (method: string, path: string, body?: unknown) =>
    readGatewayJson(await request(method, path, body), chatErrorText);
  const done = async (method: string, path: string, body?: unknown) => {
    await ensureGatewayOk(await request(method, path, body), chatErrorText);
  };

  async function documentLink(documentId: string, body?: unknown): Promise<unknown> {
    const response = await request("POST", "/api/documents/" + pathSegment(documentId) + "/link", body);
    if (response.status === 404) throw new DocumentGoneError();
    return readGatewayJson(response, chatErrorText);
  }

  const client: ChatClient = {
    async listThreads(listOptions = {}) {
      const query = listOptions.excludeWorkspaceAgents ? "?excludeWorkspaceAgents=1" : "";
      return listOf(member(await json("GET", "/chat/threads" + query), "threads")) as ChatThread[];
    },
    async createThread(approvalMode) {
      const body = approvalMode === undefined ? {} : { approvalMode };
      return member(await json("POST", "/chat/threads", body), "thread") as ChatThread;
    },
    async setThreadApprovalMode(threadId, approvalMode) {
      return member(await json("PATCH", threadPath(threadId), { approvalMode }), "thread") as ChatThread;
    },
    async renameThread(threadId, title) {
      return member(await json("PATCH", threadPath(threadId), { title }), "thread") as ChatThread;
    },
    async getThread(threadId) {
      return readThreadDetail(await json("GET", threadPath(threadId)));
    },
    async savePersonalMemory(text, sourceThreadId, idempotencyKey) {
      await done("POST", "/chat/me/memory", memoryProposal(text, sourceThreadId, idempotencyKey));
    },
    async readAgentAccess(agentId) {
      const response = await request("GET", "/chat/agents/" + pathSegment(agentId));
      if (response.status === 404) return null;
      return readAgentAccess(await readGatewayJson(response, chatErrorText));
    },
    async saveAgentMemory(agentId, text, sourceThreadId, idempotencyKey) {
      const path = "/chat/agents/" + pathSegment(agentId) + "/memory";
      await done("POST", path, memoryProposal(text, sourceThreadId, idempotencyKey));
    },
    async answerQuestion(threadId, toolCallId, answer, binding = {}) {
      const body: Record<string, unknown> = { answer };
      if (binding.interactionId !== undefined) body["interactionId"] = binding.interactionId;
      if (binding.messageId !== undefined) body["messageId"] = binding.messageId;
      const response = await request("POST", threadPath(threadId) + "/answers/" + pathSegment(toolCallId), body);
      if (response.status === 401) throw new GatewayAuthError();
      if (response.ok) return { ok: true };
      const refusal = await readJsonOrNull(response);
      const result: AnswerResult = {
        ok: false,
        status: response.status,
        error: stringField(refusal, "error") || chatErrorText(response.status),
      };
      const reason = stringField(refusal, "reason");
      const code = stringField(refusal, "code");
      if (reason !== undefined) result.reason = reason;
      if (code !== undefined) result.code = code;
      return result;
    },
    async resolveApproval(threadId, approvalId, approved, reason, acknowledgedReason, decision = {}) {
      const body: Record<string, unknown> = { approved };
      if (reason !== undefined) body["reason"] = reason;
      if (acknowledgedReason !== undefined) body["acknowledgedReason"] = acknowledgedReason;
      if (decision.interactionId !== undefined) body["interactionId"] = decision.interactionId;
      const path = threadPath(threadId) + "/approvals/" + pathSegment(approvalId);
      await postWithNotReadyRetry(() => request("POST", path, body), decision.retryDelaysMs ?? retryDelays, decision);
    },
    async stopTurn(threadId, turnId) {
      await done("POST", threadPath(threadId) + "/turns/" + pathSegment(turnId) + "/stop", {});
    },
    async mintDocumentLink(documentId) {
      return readDownloadUrl(await documentLink(documentId));
    },
    async mintDocumentViewLink(documentId) {
      return readDocumentViewLink(await documentLink(documentId, { intent: "view" }));
    },
    async listTools() {
      return listOf(member(await json("GET", "/chat/tools"), "tools"));
    },
    async listToolPermissions() {
      return member(await json("GET", "/chat/tool-permissions"), "toolPermissions");
    },
    async setToolPermission(toolName, effect) {
      const path = "/chat/tool-permissions/" + pathSegment(toolName);
      return member(await json("PUT", path, { effect }), "toolPermission");
    },
    async clearToolPermission(toolName) {
      await done("DELETE", "/chat/tool-permissions/" + pathSegment(toolName));
    },
    async listConnectorRules() {
      return listOf(member(await json("GET", "/chat/tool-connector-rules"), "connectorRules"));
    },
    async setConnectorRule(connector, capability, effect) {
      const path = "/chat/tool-connector-rules/" + pathSegment(connector) + "/" + pathSegment(capability);
      const answer = await json("PUT", path, { effect });
      return {
        connectorRule: member(answer, "connectorRule"),
        clearedToolSettings: listOf(member(answer, "clearedToolSettings")),
      };
    },
    async clearConnectorRule(connector, capability) {
      await done("DELETE", "/chat/tool-connector-rules/" + pathSegment(connector) + "/" + pathSegment(capability));
    },
    async listSkills() {
      return readSkills(await json("GET", "/chat/skills"));
    },
    async saveSkillDraft(draft) {
      const existing =
        draft.replaces === undefined
          ? undefined
          : (await client.listSkills()).find((skill) => skill.name === draft.replaces);
      if (existing) {
        const answer = await json("PATCH", "/chat/skills/" + pathSegment(existing.skillId), { content: draft.content });
        return { skill: member(answer, "skill") as SavedSkill["skill"], updated: true };
      }
      const answer = await json("POST", "/chat/skills", { content: draft.content });
      return { skill: member(answer, "skill") as SavedSkill["skill"], updated: false };
    },
    async listModels() {
      return readModels(await json("GET", "/chat/models"));
    },
  };
  return client;
}
