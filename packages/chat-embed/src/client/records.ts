import type { UIMessage } from "ai";

export type ApprovalMode = "ask" | "reads" | "all";

export interface ChatThread {
  id: string;
  title?: string;
  createdAt?: string;
  agentId?: string | null;
  approvalMode?: ApprovalMode;
  purpose?: "build";
  [field: string]: unknown;
}

export type ChatMessage = UIMessage;

export interface PendingInteraction {
  kind: string;
  status: string;
  threadId: string;
  messageId: string;
  callId: string;
  input: unknown;
  interactionId: string;
  [field: string]: unknown;
}

export interface ThreadDetail {
  thread: ChatThread;
  messages: ChatMessage[];
  /** Present only when the gateway sent it: absence and an empty list mean different things. */
  pendingInteractions?: PendingInteraction[];
  /** Present only when the gateway sent it; null when no turn is running. */
  liveTurn?: { turnId: string } | null;
}

export const MODEL_ICONS = ["spark", "bolt", "brain", "stack", "build", "coin", "gift"] as const;
export type ModelIcon = (typeof MODEL_ICONS)[number];

export interface ChatModel {
  id: string;
  label?: string;
  description?: string;
  note?: string;
  icon?: ModelIcon;
  disabled: boolean;
  default?: true;
}

export interface SkillSummary {
  skillId: string;
  name: string;
  description: string;
}

export interface SavedSkill {
  skill: { name: string; [field: string]: unknown };
  updated: boolean;
}

export interface DocumentViewLink {
  url: string;
  disposition: "inline" | "attachment";
  expiresAt: number | null;
}

/** The caller's role on an agent; what it may do with the agent's memory follows from it. */
export type AgentRole = "owner" | "editor" | "viewer" | "user";

export interface AgentAccess {
  name: string;
  role: AgentRole;
}

type JsonObject = Record<string, unknown>;

export const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

export function member(body: unknown, name: string): unknown {
  return isObject(body) ? body[name] : undefined;
}

export function stringField(body: unknown, name: string): string | undefined {
  const value = member(body, name);
  return typeof value === "string" ? value : undefined;
}

const optionalString = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

/** Parts without a string `type` cannot be rendered; "data-turn-status" is progress noise of a finished turn. */
function cleanMessage(message: JsonObject): ChatMessage {
  const parts = listOf(message["parts"]).filter((part) => {
    if (!isObject(part) || typeof part["type"] !== "string") {
      console.warn("toUIMessages: skipping malformed part");
      return false;
    }
    return part["type"] !== "data-turn-status";
  });
  return { ...message, parts } as unknown as ChatMessage;
}

export function readMessages(value: unknown): ChatMessage[] {
  return listOf(value).filter(isObject).map(cleanMessage);
}

export function readThreadDetail(body: unknown): ThreadDetail {
  const detail: ThreadDetail = {
    thread: member(body, "thread") as ChatThread,
    messages: readMessages(member(body, "messages")),
  };
  if (isObject(body) && "pendingInteractions" in body) {
    detail.pendingInteractions = listOf(body["pendingInteractions"]).filter(isObject) as PendingInteraction[];
  }
  if (isObject(body) && "liveTurn" in body) {
    const turnId = member(body["liveTurn"], "turnId");
    detail.liveTurn = typeof turnId === "string" && turnId !== "" ? { turnId } : null;
  }
  return detail;
}

export function readModels(body: unknown): ChatModel[] {
  const defaultId = member(body, "default");
  return listOf(member(body, "models"))
    .filter((entry): entry is JsonObject => isObject(entry) && typeof entry["id"] === "string")
    .map((entry) => {
      const icon = entry["icon"];
      const model: ChatModel = {
        id: entry["id"] as string,
        disabled: entry["disabled"] === true,
      };
      const label = optionalString(entry["label"]);
      const description = optionalString(entry["description"]);
      const note = optionalString(entry["note"]);
      if (label !== undefined) model.label = label;
      if (description !== undefined) model.description = description;
      if (note !== undefined) model.note = note;
      if (icon !== undefined) model.icon = MODEL_ICONS.includes(icon as ModelIcon) ? (icon as ModelIcon) : "spark";
      if (model.id === defaultId) model.default = true;
      return model;
    });
}

/** The first entry marked default, else the first entry. */
export function effectiveDefaultModel(models: readonly ChatModel[]): ChatModel | undefined {
  return models.find((model) => model.default) ?? models[0];
}

export function readSkills(body: unknown): SkillSummary[] {
  return listOf(member(body, "skills"))
    .filter(
      (entry): entry is JsonObject =>
        isObject(entry) && typeof entry["skillId"] === "string" && typeof entry["name"] === "string",
    )
    .map((entry) => ({
      skillId: entry["skillId"] as string,
      name: entry["name"] as string,
      description: optionalString(entry["description"]) ?? "",
    }));
}

/** Only an absolute http(s) URL may be opened; anything else could run script or stay on our origin. */
export function readDownloadUrl(body: unknown): string {
  const raw = member(body, "downloadUrl");
  if (typeof raw === "string") {
    try {
      const protocol = new URL(raw).protocol;
      if (protocol === "http:" || protocol === "https:") return raw;
    } catch {
      // a relative or malformed URL falls through to the error below
    }
  }
  throw new Error("document link response had no usable downloadUrl");
}

export function readDocumentViewLink(body: unknown): DocumentViewLink {
  const expiresAt = member(body, "expiresAt");
  const expiresMs = typeof expiresAt === "string" ? Date.parse(expiresAt) : Number.NaN;
  return {
    url: readDownloadUrl(body),
    disposition: member(body, "disposition") === "inline" ? "inline" : "attachment",
    expiresAt: Number.isNaN(expiresMs) ? null : expiresMs,
  };
}

const AGENT_ROLES: readonly string[] = ["owner", "editor", "viewer", "user"];

/** `{agent: {name}, role}` of an agent read; an unknown role counts as "user", who may do least. */
export function readAgentAccess(body: unknown): AgentAccess | null {
  const name = stringField(member(body, "agent"), "name");
  if (name === undefined) return null;
  const role = member(body, "role");
  return { name, role: typeof role === "string" && AGENT_ROLES.includes(role) ? (role as AgentRole) : "user" };
}

/** Owners and editors may edit an agent's memory. */
export const mayEditAgentMemory = (role: AgentRole): boolean => role === "owner" || role === "editor";
