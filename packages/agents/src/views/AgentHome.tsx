import { agentDisplayName, type Agent } from "../model/agentRecord";
import { editorHref } from "../routes/agentsRoute";
import { AgentIcon } from "./AgentIcon";
import { AgentsLink } from "./AgentsLink";
import type { AgentsDeps } from "./deps";
import type { Navigate } from "./navigation";
import { TypedRunPanel } from "./TypedRunPanel";

interface AgentHomeProps {
  deps: AgentsDeps;
  agent: Agent;
  navigate: Navigate;
  onSignedOut: () => void;
  onRunFollowed: () => void;
}

/** An agent's own page: what it is, the way to its settings and run log, and the typed-run form. */
export function AgentHome({ deps, agent, navigate, onSignedOut, onRunFollowed }: AgentHomeProps) {
  return (
    <div className="agt-home">
      <header className="agt-header">
        <AgentIcon agent={agent} imageUrl={(imageId) => deps.gateway.imageUrl(imageId)} />
        <div>
          <h1>{agentDisplayName(agent)}</h1>
          {agent.description && <p className="agt-subtitle">{agent.description}</p>}
        </div>
        <nav className="agt-header-actions" aria-label="Agent">
          <AgentsLink href={editorHref(agent.id, "settings")} navigate={navigate} className="agt-button">
            Configuration
          </AgentsLink>
          <AgentsLink href={editorHref(agent.id, "runs")} navigate={navigate} className="agt-button">
            Run log
          </AgentsLink>
        </nav>
      </header>
      {agent.status !== "archived" && deps.workspace !== null && (
        <TypedRunPanel deps={deps} agent={agent} onSignedOut={onSignedOut} onRunFollowed={onRunFollowed} navigate={navigate} />
      )}
    </div>
  );
}
