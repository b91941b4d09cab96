import { TITLE_EVENT } from "@orvia-studio/page-contract";
import { useCallback, useEffect, useState } from "react";
import { agentDisplayName } from "../model/agentRecord";
import { galleryHref, viewTitle, type AgentsView } from "../routes/agentsRoute";
import { AgentEditor } from "./AgentEditor";
import { AgentHome } from "./AgentHome";
import { AgentsLink } from "./AgentsLink";
import { CatalogList } from "./CatalogList";
import type { AgentsDeps } from "./deps";
import { Gallery } from "./Gallery";
import { useAgentsRoute, type Navigate } from "./navigation";
import { useAccessGate } from "./useAccessGate";
import { useAgentsEntry } from "./useAgentsEntry";

function Missing({ navigate }: { navigate: Navigate }) {
  return (
    <div className="agt-missing">
      <p>That agent no longer exists.</p>
      <AgentsLink href={galleryHref} navigate={navigate} className="agt-button">
        Back to agents
      </AgentsLink>
    </div>
  );
}

const NOT_BUILT_TEXT: Partial<Record<AgentsView["kind"], string>> = {
  inbox: "The inbox is not available yet.",
  watches: "Watches are not available yet. When they are, anything you ask Orvia to keep an eye on will show up here.",
  new: "Creating agents is not available here yet.",
};

function SignedIn({ deps, onSignedOut }: { deps: AgentsDeps; onSignedOut: () => void }) {
  const { route, navigate } = useAgentsRoute();
  const { state, reloadSummaries } = useAgentsEntry(deps, onSignedOut);
  const view = route.view;
  const agentId = view.kind === "editor" || view.kind === "home" ? view.agentId.toLowerCase() : null;
  const agent = agentId === null ? undefined : state.agents?.find((candidate) => candidate.id.toLowerCase() === agentId);
  const title = viewTitle(view, agent ? agentDisplayName(agent) : null);

  useEffect(() => {
    window.dispatchEvent(new CustomEvent(TITLE_EVENT, { detail: title }));
  }, [title]);

  if (view.kind === "missing") return <Missing navigate={navigate} />;
  if (state.agents === null) return <p className="agt-loading">Loading agents…</p>;
  const notBuilt = NOT_BUILT_TEXT[view.kind];
  if (notBuilt !== undefined) {
    return (
      <div className="agt-placeholder">
        <p>{notBuilt}</p>
        <AgentsLink href={galleryHref} navigate={navigate} className="agt-button">
          Back to agents
        </AgentsLink>
      </div>
    );
  }
  switch (view.kind) {
    case "catalog":
      return (
        <CatalogList deps={deps} catalog={view.catalog} workspace={state.workspace} navigate={navigate} onSignedOut={onSignedOut} />
      );
    case "editor":
    case "home":
      if (!agent) return <Missing navigate={navigate} />;
      return view.kind === "editor" ? (
        <AgentEditor
          key={agent.id}
          deps={deps}
          agent={agent}
          tab={view.tab}
          runId={view.runId}
          autonomyRelaxed={state.autonomyRelaxed}
          navigate={navigate}
          onSignedOut={onSignedOut}
        />
      ) : (
        <AgentHome key={agent.id} deps={deps} agent={agent} navigate={navigate} onSignedOut={onSignedOut} onRunFollowed={reloadSummaries} />
      );
    default:
      return <Gallery deps={deps} entry={{ ...state, agents: state.agents }} navigate={navigate} />;
  }
}

const DENIED_LINES = [
  "Agents run recurring work on a schedule, using the same tools and connections you already use in chat.",
  "We could not confirm your access just now, so the surface is held back rather than loaded half ready. Reload the page to try again. If it keeps happening, say so in #orvia-feedback.",
];

/** The module's root: the access gate, then the routed views. */
export function AgentsApp({ deps }: { deps: AgentsDeps }) {
  const gate = useAccessGate(deps);
  // A 401 from any later request signs the module out the same way the gate does.
  const [signedOut, setSignedOut] = useState(false);
  const signOut = useCallback(() => setSignedOut(true), []);
  const access = signedOut ? "signed-out" : gate;

  useEffect(() => {
    if (access === "signed-out") deps.bounce();
  }, [access, deps]);

  return (
    <div className="agt-page">
      {access === "signed-out" ? (
        <p className="agt-loading">Sign in to manage your agents.</p>
      ) : access === "checking" ? (
        <p className="agt-loading">Loading agents…</p>
      ) : access === "denied" ? (
        <div className="agt-denied">
          <h1>Agents is not available right now</h1>
          {DENIED_LINES.map((line) => (
            <p key={line}>{line}</p>
          ))}
        </div>
      ) : (
        <SignedIn deps={deps} onSignedOut={signOut} />
      )}
    </div>
  );
}
