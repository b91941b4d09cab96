import { readSchemaFields } from "../rules/schemaFields";
import type {
  Activation,
  AgentRevision,
  Flow,
  FlowDraft,
  FlowSummary,
  PublishedFlowRevision,
  ScheduleRevision,
} from "./flowTypes";
import { isBehaviorHash, isObject, isPositiveInteger, isUuid, own } from "./readers";

const MAX_AGENT_SCHEMA_PROPERTIES = 25;
const MAX_AGENT_SCHEMA_BYTES = 32 * 1024;

function nullableUuid(value: unknown): value is string | null {
  return value === null || isUuid(value);
}

export function readFlowSummary(value: unknown): FlowSummary | null {
  if (!isObject(value)) return null;
  const id = own(value, "id");
  const name = own(value, "name");
  const latestPublishedRevisionId = own(value, "latestPublishedRevisionId") ?? null;
  const latestPublishedVersion = own(value, "latestPublishedVersion") ?? null;
  const activeRevisionId = own(value, "activeRevisionId") ?? null;
  const version = own(value, "version");
  if (!isUuid(id) || typeof name !== "string" || !nullableUuid(latestPublishedRevisionId)) return null;
  if (latestPublishedVersion !== null && !isPositiveInteger(latestPublishedVersion)) return null;
  if (!nullableUuid(activeRevisionId)) return null;
  return {
    id,
    name,
    latestPublishedRevisionId,
    latestPublishedVersion,
    enabled: own(value, "enabled") === true,
    activeRevisionId,
    version: isPositiveInteger(version) ? version : 1,
  };
}

/** A draft as saved; the definition, layout and trigger are kept as the gateway stored them. */
export function readDraft(value: unknown): FlowDraft | null {
  if (!isObject(value)) return null;
  const version = own(value, "version");
  if (!isPositiveInteger(version)) return null;
  const definition = own(value, "definition") ?? null;
  const layout = own(value, "layout");
  const trigger = own(value, "trigger");
  return {
    version,
    definition: isObject(definition) ? (definition as unknown as FlowDraft["definition"]) : null,
    layout: isObject(layout)
      ? (layout as unknown as FlowDraft["layout"])
      : { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] },
    trigger: isObject(trigger) && own(trigger, "kind") === "schedule" ? (trigger as FlowDraft["trigger"]) : { kind: "manual" },
  };
}

export function readFlow(value: unknown): Flow | null | "no-draft" {
  const summary = readFlowSummary(value);
  if (!summary || !isObject(value)) return null;
  const draft = readDraft(own(value, "draft"));
  return draft ? { ...summary, draft } : "no-draft";
}

export function readPublishedRevision(value: unknown, flowId: string, version: number): PublishedFlowRevision | null {
  if (!isObject(value)) return null;
  const id = own(value, "id");
  const revisionFlow = own(value, "flowId");
  const behaviorHash = own(value, "behaviorHash");
  if (!isUuid(id) || !isUuid(revisionFlow) || revisionFlow.toLowerCase() !== flowId.toLowerCase()) return null;
  if (own(value, "version") !== version || !isBehaviorHash(behaviorHash)) return null;
  return { id, flowId: revisionFlow, version, behaviorHash };
}

function readAgentSchema(value: unknown) {
  if (value !== null && JSON.stringify(value).length > MAX_AGENT_SCHEMA_BYTES) return null;
  return readSchemaFields(value ?? null, MAX_AGENT_SCHEMA_PROPERTIES);
}

export function readAgentRevision(value: unknown): AgentRevision | null {
  if (!isObject(value)) return null;
  const agentId = own(value, "agentId");
  const revisionId = own(value, "revisionId");
  const name = own(value, "name");
  const publishedVersion = own(value, "publishedVersion");
  const behaviorHash = own(value, "behaviorHash");
  if (!isUuid(agentId) || !isUuid(revisionId) || typeof name !== "string") return null;
  if (name.trim() === "" || name.length > 200 || !isPositiveInteger(publishedVersion) || !isBehaviorHash(behaviorHash)) {
    return null;
  }
  const inputs = readAgentSchema(own(value, "inputSchema"));
  const outputs = readAgentSchema(own(value, "outputSchema"));
  if (!inputs || !outputs) return null;
  return { agentId, revisionId, name, publishedVersion, behaviorHash, inputs, outputs };
}

export function readActivation(value: unknown, flowId: string): Activation | null {
  if (!isObject(value)) return null;
  const activeRevisionId = own(value, "activeRevisionId");
  const nextRunAt = own(value, "nextRunAt");
  const enabled = own(value, "enabled");
  const owner = own(value, "flowId");
  if (typeof owner !== "string" || owner.toLowerCase() !== flowId.toLowerCase()) return null;
  if (typeof enabled !== "boolean" || !isUuid(activeRevisionId)) return null;
  if (typeof nextRunAt !== "string" || Number.isNaN(Date.parse(nextRunAt))) return null;
  const activation: Activation = { flowId: owner, enabled, activeRevisionId, nextRunAt };
  const cron = own(value, "cron");
  const timezone = own(value, "timezone");
  const inputs = own(value, "inputs");
  if (typeof cron === "string") activation.cron = cron;
  if (typeof timezone === "string") activation.timezone = timezone;
  if (isObject(inputs)) activation.inputs = inputs;
  return activation;
}

export function readScheduleRevision(value: unknown, flowId: string): ScheduleRevision | "no-schedule" | null {
  if (!isObject(value)) return null;
  const id = own(value, "id");
  const owner = own(value, "flowId");
  const version = own(value, "version");
  const definition = own(value, "definition");
  const inputSchema = isObject(definition) ? own(definition, "inputSchema") : undefined;
  if (!isUuid(id) || typeof owner !== "string" || owner.toLowerCase() !== flowId.toLowerCase()) return null;
  if (!isPositiveInteger(version) || !isObject(inputSchema)) return null;
  const trigger = own(value, "trigger");
  if (!isObject(trigger) || own(trigger, "kind") !== "schedule") return "no-schedule";
  const cron = own(trigger, "cron");
  const timezone = own(trigger, "timezone");
  const inputs = own(trigger, "inputs");
  if (typeof cron !== "string" || typeof timezone !== "string" || !isObject(inputs)) return "no-schedule";
  return { id, flowId: owner, version, inputSchema, trigger: { kind: "schedule", cron, timezone, inputs } };
}
