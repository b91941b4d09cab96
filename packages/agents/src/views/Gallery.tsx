import { useMemo, useState } from "react";
import type { Agent } from "../model/agentRecord";
import { catalogHref } from "../routes/agentsRoute";
import { AgentRow } from "./AgentRow";
import { AgentsLink } from "./AgentsLink";
import type { AgentsDeps } from "./deps";
import type { Navigate } from "./navigation";
import { NeedsAttention } from "./NeedsAttention";
import { TemplatesSection } from "./TemplatesSection";
import type { EntryState } from "./useAgentsEntry";
import { useProgressiveCount } from "./useProgressiveCount";

export const GALLERY_SUBTITLE =
  "Automations that run with your permissions — they can never see or do more than you can.";

interface GalleryProps {
  deps: AgentsDeps;
  entry: EntryState & { agents: Agent[] };
  navigate: Navigate;
}

/** Case-insensitive match on name or description, keeping the gateway's order. */
export function searchAgents(agents: readonly Agent[], text: string): Agent[] {
  const needle = text.trim().toLowerCase();
  if (needle === "") return [...agents];
  return agents.filter(
    (agent) => agent.name.toLowerCase().includes(needle) || (agent.description ?? "").toLowerCase().includes(needle),
  );
}

export function Gallery({ deps, entry, navigate }: GalleryProps) {
  const [search, setSearch] = useState("");
  const shown = useMemo(() => searchAgents(entry.agents, search), [entry.agents, search]);
  const drawn = useProgressiveCount(shown.length);
  const agentsById = useMemo(() => new Map(entry.agents.map((agent) => [agent.id, agent])), [entry.agents]);
  const now = deps.now();
  const imageUrl = (imageId: string) => deps.gateway.imageUrl(imageId);
  return (
    <div className="agt-gallery">
      <header className="agt-header">
        <div>
          <h1>Agents</h1>
          <p className="agt-subtitle">{GALLERY_SUBTITLE}</p>
        </div>
        <nav className="agt-header-actions" aria-label="Agents">
          {entry.workspace?.supported && (
            <AgentsLink href={catalogHref("shared")} navigate={navigate} className="agt-button">
              Shared with me
            </AgentsLink>
          )}
          <AgentsLink href={catalogHref("company")} navigate={navigate} className="agt-button">
            Company agents
          </AgentsLink>
          {entry.inbox !== null && (
            <AgentsLink href="/agents/inbox" navigate={navigate} className="agt-button">
              Inbox
            </AgentsLink>
          )}
          {entry.watchesAvailable && (
            <AgentsLink href="/agents/watches" navigate={navigate} className="agt-button">
              Watches
            </AgentsLink>
          )}
          <AgentsLink href="/agents/new" navigate={navigate} className="agt-button agt-button--primary">
            New agent
          </AgentsLink>
        </nav>
      </header>
      {entry.loadError !== null && (
        <p className="agt-alert" role="alert">
          {entry.loadError}
        </p>
      )}
      <NeedsAttention
        runs={entry.needsAttention}
        inbox={entry.inbox}
        now={now}
        navigate={navigate}
        agentsById={agentsById}
        imageUrl={imageUrl}
      />
      <section className="agt-list" aria-labelledby="agt-list-heading">
        <div className="agt-list-head">
          <h2 id="agt-list-heading">
            Your agents <span className="agt-count">{entry.agents.length}</span>
          </h2>
          <input
            className="agt-search"
            type="search"
            aria-label="Search by name or job"
            placeholder="Search by name or job"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
        {entry.agents.length === 0 ? (
          <p className="agt-empty">
            No agents yet. An agent is an automation that runs with your permissions — start with one and give it a
            single job.
          </p>
        ) : shown.length === 0 ? (
          <p className="agt-empty">No agents match your search.</p>
        ) : (
          <ul className="agt-rows">
            {shown.slice(0, drawn).map((agent) => (
              <AgentRow
                key={agent.id}
                agent={agent}
                summary={entry.summaries.get(agent.id)}
                now={now}
                gatewayBaseUrl={deps.gatewayBaseUrl}
                imageUrl={imageUrl}
                navigate={navigate}
              />
            ))}
          </ul>
        )}
      </section>
      <TemplatesSection gatewayBaseUrl={deps.gatewayBaseUrl} imageUrl={imageUrl} navigate={navigate} />
    </div>
  );
}
