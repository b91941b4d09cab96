import { isObject, isUuid, own } from "./readers";

export const RUN_STATUSES = ["queued", "running", "waiting", "succeeded", "failed", "cancelling", "cancelled", "expiring", "expired"] as const;
export type RunStatus = (typeof RUN_STATUSES)[number];
const AGENT_RUN_STATUSES = ["running", "succeeded", "failed", "needs_attention", "abandoned", "expired"] as const;
const STEP_KEYS = new Set(["nodeId", "kind", "revisionId", "status", "agentId", "childRunId", "threadId"]);

export interface FlowRun {
  runId: string;
  flowId: string;
  revisionId: string;
  status: RunStatus;
}

export type RunStep =
  | { nodeId: string; revisionId: string; status: "unstarted" | "unavailable" }
  | { nodeId: string; revisionId: string; status: (typeof AGENT_RUN_STATUSES)[number]; agentId: string; childRunId: string; threadId?: string };

export function readRun(value: unknown, flowId: string, revisionId: string): FlowRun | null {
  if (!isObject(value)) return null;
  const runId = own(value, "runId");
  const status = own(value, "status");
  const sameId = (a: unknown, b: string) => typeof a === "string" && a.toLowerCase() === b.toLowerCase();
  if (!isUuid(runId) || !sameId(own(value, "flowId"), flowId) || !sameId(own(value, "revisionId"), revisionId)) return null;
  if (!RUN_STATUSES.includes(status as RunStatus)) return null;
  return { runId, flowId, revisionId, status: status as RunStatus };
}

/** 1 to 32 well-formed steps with unique ids, or null: one bad step drops the whole list. */
export function readSteps(value: unknown): RunStep[] | null {
  if (!Array.isArray(value) || value.length < 1 || value.length > 32) return null;
  const steps: RunStep[] = [];
  const seen = new Set<string>();
  for (const item of value) {
    if (!isObject(item) || !Object.keys(item).every((key) => STEP_KEYS.has(key))) return null;
    const nodeId = own(item, "nodeId");
    const revisionId = own(item, "revisionId");
    const status = own(item, "status");
    if (typeof nodeId !== "string" || nodeId.length < 1 || nodeId.length > 120 || seen.has(nodeId)) return null;
    if (own(item, "kind") !== "agent" || !isUuid(revisionId)) return null;
    seen.add(nodeId);
    const extra = ["agentId", "childRunId", "threadId"].filter((key) => own(item, key) !== undefined);
    if (status === "unstarted" || status === "unavailable") {
      if (extra.length > 0) return null;
      steps.push({ nodeId, revisionId, status });
      continue;
    }
    const agentId = own(item, "agentId");
    const childRunId = own(item, "childRunId");
    const threadId = own(item, "threadId");
    if (!AGENT_RUN_STATUSES.includes(status as (typeof AGENT_RUN_STATUSES)[number])) return null;
    if (!isUuid(agentId) || !isUuid(childRunId) || (threadId !== undefined && !isUuid(threadId))) return null;
    const step: RunStep = { nodeId, revisionId, status: status as (typeof AGENT_RUN_STATUSES)[number], agentId, childRunId };
    if (threadId !== undefined) step.threadId = threadId as string;
    steps.push(step);
  }
  return steps;
}

export const STEP_LABELS: Record<RunStep["status"], string> = {
  unstarted: "Not started",
  unavailable: "Unavailable",
  running: "Running",
  succeeded: "Succeeded",
  failed: "Failed",
  needs_attention: "Needs attention",
  abandoned: "Stalled",
  expired: "Expired",
};
