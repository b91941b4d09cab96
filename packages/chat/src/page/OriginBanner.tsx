import { pathSegment } from "@orvia-studio/sdk";
import type { AgentRunQuery } from "../history";

interface OriginBannerProps {
  activeThreadId: string | null;
  /** The active thread's agent, when it belongs to one. */
  agentId: string | null;
  agentRun: AgentRunQuery | null;
  /** The thread the address names (the agent-run query belongs to it). */
  runThreadId: string | null;
}

/** "/agents/<id>" (plus a query); null for an id that cannot be a path segment. */
function agentHref(agentId: string, query?: Record<string, string>): string | null {
  try {
    return `/agents/${pathSegment(agentId)}` + (query ? "?" + new URLSearchParams(query).toString() : "");
  } catch {
    return null;
  }
}

/** Says where the open chat came from: an agent run, or the agent that ran it. */
export function OriginBanner({ activeThreadId, agentId, agentRun, runThreadId }: OriginBannerProps) {
  if (activeThreadId === null) return null;
  const runHref = agentRun ? agentHref(agentRun.agentId, { tab: "runs", run: agentRun.runId }) : null;
  if (agentRun && runHref && runThreadId === activeThreadId) {
    return (
      <div className="ochat-origin" role="group" aria-label={`You are chatting about ${agentRun.name || "the run"}`}>
        <span className="ochat-origin-name">{agentRun.name || "Agent run"}</span>
        <a href={runHref}>Back to the run</a>
      </div>
    );
  }
  const agentLink = agentId ? agentHref(agentId) : null;
  if (agentLink) {
    return (
      <div className="ochat-origin">
        <a href={agentLink}>Back to the agent that ran this</a>
      </div>
    );
  }
  return null;
}
