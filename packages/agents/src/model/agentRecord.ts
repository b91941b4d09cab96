import { isObject, isUuid, numberOr, stringOr, stringOrNull, stringsOf, type JsonObject } from "./read";

export const AGENT_ICONS = [
  "agents",
  "chat",
  "clock",
  "scales",
  "file",
  "form",
  "mic",
  "flag",
  "shield",
  "spark",
  "users",
  "history",
] as const;
export type AgentIcon = (typeof AGENT_ICONS)[number];

/** The keys a draft may overlay, in the order the editor and the publish request walk them. */
export const DRAFT_OVERLAY_KEYS = [
  "name",
  "description",
  "icon",
  "instructions",
  "modelPreference",
  "toolAllowlist",
  "unattendedTools",
  "skillRefs",
  "triggerKind",
  "scheduleCron",
  "scheduleTz",
  "approvalMode",
] as const;

export interface SkillRef {
  name: string;
  version: number | null;
}

export interface Agent {
  id: string;
  name: string;
  description: string | null;
  icon: AgentIcon;
  iconImageId: string | null;
  instructions: string;
  modelPreference: unknown;
  toolAllowlist: string[];
  /** `undefined` when the record has no `toolScope` key: absence has its own meaning. */
  toolScope: unknown;
  unattendedTools: string[];
  skillRefs: SkillRef[];
  triggerKind: string;
  scheduleCron: string | null;
  scheduleTz: string;
  nextRunAt: string | null;
  approvalMode: string;
  visibility: string;
  departments: string[];
  tags: string[];
  status: string;
  draft: JsonObject | null;
  version: number;
  /** `undefined` when the key is absent (no form), null when the agent takes no inputs. */
  inputSchema: unknown;
  outputSchema: unknown;
  minimumExecutorContract: number;
}

function defaultTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

function readIcon(value: unknown): AgentIcon {
  return (AGENT_ICONS as readonly unknown[]).includes(value) ? (value as AgentIcon) : "agents";
}

function readSkillRefs(value: unknown): SkillRef[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((ref): SkillRef[] => {
    if (!isObject(ref) || typeof ref["name"] !== "string") return [];
    const version = ref["version"];
    return [{ name: ref["name"], version: typeof version === "number" && Number.isFinite(version) ? version : null }];
  });
}

/** One agent from the gateway, or null when it has no usable id (the row is dropped, not the list). */
export function readAgent(value: unknown): Agent | null {
  if (!isObject(value) || typeof value["id"] !== "string" || value["id"] === "") return null;
  const version = value["version"];
  const contract = value["minimumExecutorContract"];
  return {
    id: value["id"],
    name: stringOr(value["name"], ""),
    description: stringOrNull(value["description"]),
    icon: readIcon(value["icon"]),
    iconImageId: isUuid(value["iconImageId"]) ? value["iconImageId"] : null,
    instructions: stringOr(value["instructions"], ""),
    modelPreference: value["modelPreference"],
    toolAllowlist: stringsOf(value["toolAllowlist"]),
    toolScope: Object.hasOwn(value, "toolScope") ? value["toolScope"] : undefined,
    unattendedTools: stringsOf(value["unattendedTools"]),
    skillRefs: readSkillRefs(value["skillRefs"]),
    triggerKind: stringOr(value["triggerKind"], "manual"),
    scheduleCron: stringOrNull(value["scheduleCron"]),
    scheduleTz: typeof value["scheduleTz"] === "string" && value["scheduleTz"] !== "" ? value["scheduleTz"] : defaultTimeZone(),
    nextRunAt: stringOrNull(value["nextRunAt"]),
    approvalMode: stringOr(value["approvalMode"], "ask"),
    visibility: stringOr(value["visibility"], "private"),
    departments: stringsOf(value["departments"]).sort(),
    tags: stringsOf(value["tags"]),
    status: stringOr(value["status"], "draft"),
    draft: isObject(value["draft"]) ? value["draft"] : null,
    version: Number.isInteger(version) && (version as number) > 0 ? (version as number) : 1,
    inputSchema: Object.hasOwn(value, "inputSchema") ? value["inputSchema"] : undefined,
    outputSchema: value["outputSchema"] ?? null,
    minimumExecutorContract: Number.isInteger(contract) ? numberOr(contract, 0) : 0,
  };
}

export const readAgents = (value: unknown): Agent[] =>
  (Array.isArray(value) ? value : []).map(readAgent).filter((agent): agent is Agent => agent !== null);

export function hasUnpublishedChanges(agent: Pick<Agent, "draft">): boolean {
  return agent.draft !== null && Object.keys(agent.draft).length > 0;
}

/**
 * A draft-only agent shows the name it is being written under; a published one keeps its published
 * name until the rename is published.
 */
export function agentDisplayName(agent: Pick<Agent, "name" | "status" | "draft">): string {
  const draftName = agent.draft?.["name"];
  if (agent.status === "draft" && typeof draftName === "string" && draftName.trim() !== "") return draftName;
  return agent.name;
}

/** The record with every overlay key the draft carries replaced by the draft's value. */
export function effectiveConfig(agent: Agent): Agent {
  if (agent.draft === null) return agent;
  const overlay: JsonObject = { ...agent };
  for (const key of DRAFT_OVERLAY_KEYS) {
    if (Object.hasOwn(agent.draft, key)) overlay[key] = agent.draft[key];
  }
  return readAgent(overlay) ?? agent;
}
