import type { Agent } from "../model/agentRecord";
import { relativeTime, transcriptLink, type NeedsAttentionRun } from "../model/runs";
import { agentHomeHref } from "../routes/agentsRoute";
import { AgentIcon } from "./AgentIcon";
import { AgentsLink } from "./AgentsLink";
import type { Navigate } from "./navigation";
import type { InboxCount } from "./useAgentsEntry";

interface NeedsAttentionProps {
  runs: NeedsAttentionRun[];
  inbox: InboxCount | null;
  now: number;
  navigate: Navigate;
  agentsById: ReadonlyMap<string, Agent>;
  imageUrl: (imageId: string) => string;
}

const PLAIN_ICON = { icon: "agents", iconImageId: null } as const;

export function NeedsAttention({ runs, inbox, now, navigate, agentsById, imageUrl }: NeedsAttentionProps) {
  const openInbox = inbox !== null && inbox.count > 0;
  if (runs.length === 0 && !openInbox) return null;
  return (
    <section className="agt-attention" aria-labelledby="agt-attention-heading">
      <h2 id="agt-attention-heading">Needs attention</h2>
      <p className="agt-attention-count">{runs.length === 1 ? "1 run" : `${runs.length} runs`}</p>
      {openInbox && (
        <AgentsLink href="/agents/inbox" navigate={navigate} className="agt-button">
          Open inbox ({inbox.count}
          {inbox.more ? "+" : ""})
        </AgentsLink>
      )}
      <ul className="agt-attention-list">
        {runs.map((run) => (
          <li key={run.runId} className="agt-attention-run">
            <AgentIcon agent={agentsById.get(run.agentId) ?? PLAIN_ICON} imageUrl={imageUrl} />
            <span className="agt-attention-name">{run.agentName}</span>
            <span>Waiting for your approval</span>
            <span className="agt-muted">started {relativeTime(run.startedAt, now) ?? "at an unknown time"}</span>
            {run.threadId !== null ? (
              <a className="agt-button" href={transcriptLink({ ...run, threadId: run.threadId })}>
                Review
              </a>
            ) : (
              <AgentsLink href={agentHomeHref(run.agentId)} navigate={navigate} className="agt-button">
                Open agent
              </AgentsLink>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
