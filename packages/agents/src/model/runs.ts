import { isObject, numberOr, stringOr, stringOrNull } from "./read";

export type RunTone = "running" | "success" | "warning" | "muted" | "none";

export interface RunResult {
  output: Record<string, unknown> | null;
  text: string;
}

export interface AgentRun {
  runId: string;
  agentId: string;
  agentName: string;
  status: string;
  endedReason: string | null;
  startedAt: string | null;
  finishedAt: string | null;
  stepCount: number;
  triggerKind: string;
  error: string | null;
  threadId: string | null;
  link: string | null;
  result: RunResult | null;
}

const STATUS_LABELS: Readonly<Record<string, readonly [string, RunTone]>> = {
  running: ["Running", "running"],
  succeeded: ["Succeeded", "success"],
  failed: ["Failed", "warning"],
  needs_attention: ["Waiting for approval", "warning"],
  abandoned: ["Stalled", "warning"],
  expired: ["Expired", "muted"],
};

export const TERMINAL_STATUSES: ReadonlySet<string> = new Set(["succeeded", "failed", "abandoned", "expired"]);

export function isTerminalStatus(status: string): boolean {
  return TERMINAL_STATUSES.has(status);
}

/** How the run log names a run; a cancelled run reads so whatever status it ended in. */
export function runLabel(run: Pick<AgentRun, "status" | "endedReason" | "stepCount">): { label: string; tone: RunTone } {
  if (run.endedReason === "cancelled") return { label: "Cancelled", tone: "muted" };
  const known = Object.hasOwn(STATUS_LABELS, run.status) ? STATUS_LABELS[run.status] : undefined;
  if (!known) return { label: run.status, tone: "warning" };
  const [label, tone] = known;
  return { label, tone: tone === "success" && run.stepCount === 0 ? "none" : tone };
}

function readResult(value: unknown): RunResult | null {
  if (!isObject(value)) return null;
  const output = value["output"];
  return { output: isObject(output) ? output : null, text: stringOr(value["text"], "") };
}

/** A run record, or null when it lacks the string `runId` and `status` everything else hangs on. */
export function readRun(value: unknown): AgentRun | null {
  if (!isObject(value) || typeof value["runId"] !== "string" || typeof value["status"] !== "string") return null;
  const steps = numberOr(value["stepCount"], 0);
  const threadId = value["threadId"];
  return {
    runId: value["runId"],
    agentId: stringOr(value["agentId"], ""),
    agentName: stringOr(value["agentName"], ""),
    status: value["status"],
    endedReason: stringOrNull(value["endedReason"]),
    startedAt: stringOrNull(value["startedAt"]),
    finishedAt: stringOrNull(value["finishedAt"]),
    stepCount: steps >= 0 ? Math.floor(steps) : 0,
    triggerKind: stringOr(value["triggerKind"], "manual"),
    error: typeof value["error"] === "string" && value["error"] !== "" ? value["error"] : null,
    threadId: typeof threadId === "string" && threadId !== "" ? threadId : null,
    link: stringOrNull(value["link"]),
    result: readResult(value["result"]),
  };
}

export interface RunSummary {
  agentId: string;
  pendingRuns: number;
  runningRuns: number;
  lastFinishedAt: string | null;
  lastStatus: string | null;
  lastEndedReason: string | null;
  totalRuns: number;
}

export function readSummary(value: unknown): RunSummary | null {
  if (!isObject(value) || typeof value["agentId"] !== "string") return null;
  return {
    agentId: value["agentId"],
    pendingRuns: numberOr(value["pendingRuns"], 0),
    runningRuns: numberOr(value["runningRuns"], 0),
    lastFinishedAt: stringOrNull(value["lastFinishedAt"]),
    lastStatus: stringOrNull(value["lastStatus"]),
    lastEndedReason: stringOrNull(value["lastEndedReason"]),
    totalRuns: numberOr(value["totalRuns"], 0),
  };
}

export interface NeedsAttentionRun {
  runId: string;
  agentId: string;
  agentName: string;
  startedAt: string | null;
  threadId: string | null;
}

export function readNeedsAttention(value: unknown): NeedsAttentionRun | null {
  if (!isObject(value) || typeof value["runId"] !== "string" || typeof value["agentId"] !== "string") return null;
  const threadId = value["threadId"];
  return {
    runId: value["runId"],
    agentId: value["agentId"],
    agentName: stringOr(value["agentName"], ""),
    startedAt: stringOrNull(value["startedAt"]),
    threadId: typeof threadId === "string" && threadId !== "" ? threadId : null,
  };
}

const parseTime = (iso: string | null): number => (iso === null ? NaN : Date.parse(iso));

/** "just now", "5m ago", …; null for a time that does not parse. */
export function relativeTime(iso: string | null, now: number): string | null {
  const at = parseTime(iso);
  if (Number.isNaN(at)) return null;
  const seconds = Math.max(0, Math.floor((now - at) / 1000));
  if (seconds < 60) return "just now";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

export function runDuration(startedAt: string | null, finishedAt: string | null): string | null {
  const ms = parseTime(finishedAt) - parseTime(startedAt);
  if (Number.isNaN(ms) || ms < 0) return null;
  if (ms < 1000) return "<1s";
  const totalSeconds = Math.round(ms / 1000);
  if (totalSeconds < 60) return `${totalSeconds}s`;
  const totalMinutes = Math.floor(totalSeconds / 60);
  if (totalMinutes < 60) {
    const seconds = totalSeconds % 60;
    return seconds === 0 ? `${totalMinutes}m` : `${totalMinutes}m ${seconds}s`;
  }
  const hours = Math.floor(totalMinutes / 60);
  const minutes = totalMinutes % 60;
  return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
}

export interface RowFact {
  text: string;
  tone: "muted" | "warning" | "plain";
}

const STATUS_FACTS: Readonly<Record<string, string>> = {
  suspended: "Paused",
  draft: "Draft · unpublished",
  archived: "Archived",
};

const LAST_RUN_FACTS: Readonly<Record<string, readonly [string, RowFact["tone"]]>> = {
  failed: ["last run failed", "warning"],
  abandoned: ["last run stalled", "warning"],
  expired: ["last run expired", "muted"],
};

/** The one fact a gallery row states about where the agent stands. */
export function rowFact(status: string, summary: RunSummary | undefined, now: number): RowFact {
  if (Object.hasOwn(STATUS_FACTS, status)) return { text: STATUS_FACTS[status] as string, tone: "muted" };
  if (summary && summary.pendingRuns > 0) return { text: `${summary.pendingRuns} pending`, tone: "warning" };
  if (summary && summary.runningRuns > 0) return { text: "running now", tone: "plain" };
  const when = summary ? relativeTime(summary.lastFinishedAt, now) : null;
  if (summary && when !== null) {
    if (summary.lastEndedReason === "cancelled") return { text: `last run cancelled ${when}`, tone: "muted" };
    const known = summary.lastStatus !== null && Object.hasOwn(LAST_RUN_FACTS, summary.lastStatus)
      ? LAST_RUN_FACTS[summary.lastStatus]
      : undefined;
    if (known) return { text: `${known[0]} ${when}`, tone: known[1] };
    return { text: `ran ${when}`, tone: "plain" };
  }
  const total = summary?.totalRuns ?? 0;
  if (total > 0) return { text: total === 1 ? "1 run" : `${total} runs`, tone: "plain" };
  return { text: "never run", tone: "muted" };
}

/** The chat address of a run's transcript; the query is built, never concatenated (names hold "&" or "#"). */
export function transcriptLink(run: { threadId: string; agentId: string; runId: string; agentName?: string }): string {
  const query = new URLSearchParams({ from: "agent-run", agent: run.agentId, run: run.runId });
  if (run.agentName) query.set("name", run.agentName);
  return `/c/${encodeURIComponent(run.threadId)}?${query.toString()}`;
}

export function runLogLink(agentId: string, runId?: string): string {
  const query = new URLSearchParams({ tab: "runs" });
  if (runId !== undefined) query.set("run", runId);
  return `/agents/${encodeURIComponent(agentId)}?${query.toString()}`;
}

/**
 * The run's own `link` when it stays on this page's origin (a path with one leading "/", or an
 * http(s) URL on this origin); anything else is replaced by the run log address built here.
 */
export function safeRunLink(run: Pick<AgentRun, "link" | "agentId" | "runId">, pageOrigin: string): string {
  const link = run.link;
  if (link !== null && link.startsWith("/") && !link.startsWith("//") && !link.startsWith("/\\")) return link;
  if (link !== null && /^https?:\/\//i.test(link)) {
    try {
      const url = new URL(link);
      if (url.origin === pageOrigin) return url.pathname + url.search + url.hash;
    } catch {
      // Not a URL after all: fall through to the local address.
    }
  }
  return runLogLink(run.agentId, run.runId);
}
