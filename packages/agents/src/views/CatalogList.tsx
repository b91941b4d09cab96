import { useEffect, useState } from "react";
import { isUnauthorized } from "../client/agentsTransport";
import { agentDisplayName, type Agent } from "../model/agentRecord";
import { agentHomeHref, galleryHref } from "../routes/agentsRoute";
import { AgentsLink } from "./AgentsLink";
import type { AgentsDeps } from "./deps";
import type { Navigate } from "./navigation";
import type { EntryState } from "./useAgentsEntry";

interface CatalogListProps {
  deps: AgentsDeps;
  catalog: "company" | "shared";
  workspace: EntryState["workspace"];
  navigate: Navigate;
  onSignedOut: () => void;
}

type Listing = { state: "loading" } | { state: "ready"; agents: Agent[] } | { state: "failed"; message: string };

const EMPTY_TEXT = {
  company: "No company agents are available yet.",
  shared: "No agents have been shared with you yet.",
} as const;

/** The company catalog, or the agents shared with the user, as a plain list. */
export function CatalogList({ deps, catalog, workspace, navigate, onSignedOut }: CatalogListProps) {
  const [company, setCompany] = useState<Listing>({ state: "loading" });
  useEffect(() => {
    if (catalog !== "company") return;
    let live = true;
    setCompany({ state: "loading" });
    deps.agents.listAgentCatalog().then(
      (agents) => live && setCompany({ state: "ready", agents }),
      (error: unknown) => {
        if (isUnauthorized(error)) onSignedOut();
        if (live) setCompany({ state: "failed", message: error instanceof Error ? error.message : "Could not load agents" });
      },
    );
    return () => {
      live = false;
    };
  }, [catalog, deps, onSignedOut]);

  const listing: Listing | "unsupported" =
    catalog === "company"
      ? company
      : deps.workspace === null
        ? "unsupported"
        : workspace === null
          ? { state: "loading" }
          : { state: "ready", agents: workspace.agents.filter((row) => row.role !== "owner").map((row) => row.agent) };

  return (
    <div className="agt-catalog">
      <header className="agt-header">
        <h1>{catalog === "company" ? "Company agents" : "Shared with me"}</h1>
        <AgentsLink href={galleryHref} navigate={navigate} className="agt-button">
          My agents
        </AgentsLink>
      </header>
      {listing === "unsupported" ? (
        <p className="agt-empty">Shared agents are not available here.</p>
      ) : listing.state === "loading" ? (
        <p className="agt-loading">Loading agents…</p>
      ) : listing.state === "failed" ? (
        <p className="agt-alert" role="alert">
          {listing.message}
        </p>
      ) : listing.agents.length === 0 ? (
        <p className="agt-empty">{EMPTY_TEXT[catalog]}</p>
      ) : (
        <ul className="agt-rows">
          {listing.agents.map((agent) => (
            <li key={agent.id} className="agt-row">
              <AgentsLink href={agentHomeHref(agent.id)} navigate={navigate} className="agt-row-link">
                <span className="agt-row-name">{agentDisplayName(agent)}</span>
                {agent.description && <span className="agt-row-description">{agent.description}</span>}
              </AgentsLink>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
