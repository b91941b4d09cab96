import { useEffect, useState } from "react";
import type { AuthoringCapabilities } from "@orvia-studio/sdk";
import { isUnauthorized } from "../client/agentsTransport";
import { agentDisplayName, hasUnpublishedChanges, type Agent } from "../model/agentRecord";
import { effectiveToolScope } from "../model/toolScope";
import { shortTriggerLabel } from "../model/triggerLabel";
import { agentHomeHref, editorHref } from "../routes/agentsRoute";
import { AgentsLink } from "./AgentsLink";
import type { AgentsDeps } from "./deps";
import { DraftTestSection } from "./DraftTestSection";
import type { Navigate } from "./navigation";
import { RunLogView, useRunLog } from "./RunLog";
import { runNowState } from "./runNowState";
import { scopeSummary } from "./toolScopeSummary";

interface AgentEditorProps {
  deps: AgentsDeps;
  agent: Agent;
  tab: "settings" | "runs";
  runId: string | null;
  autonomyRelaxed: boolean;
  navigate: Navigate;
  onSignedOut: () => void;
}

const PENDING_CHANGES_NOTICE = "This run uses the published version. Publish to run your changes.";

export function AgentEditor({ deps, agent, tab, runId, autonomyRelaxed, navigate, onSignedOut }: AgentEditorProps) {
  const { log, reload } = useRunLog(deps, agent.id, onSignedOut);
  const [alert, setAlert] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [capabilities, setCapabilities] = useState<AuthoringCapabilities | null>(null);
  const pendingChanges = hasUnpublishedChanges(agent);

  useEffect(() => {
    let live = true;
    deps.agents.getAuthoringCapabilities().then(
      (answer) => live && setCapabilities(answer),
      (error: unknown) => isUnauthorized(error) && onSignedOut(),
    );
    return () => {
      live = false;
    };
  }, [deps, onSignedOut]);
  const runNow = runNowState({ status: agent.status, approvalMode: agent.approvalMode, autonomyRelaxed, busy, pendingChanges });

  const startRunNow = async () => {
    if (tab !== "runs") navigate(editorHref(agent.id, "runs"));
    setBusy(true);
    setAlert(null);
    try {
      const started = await deps.agents.runAgent(agent.id);
      if (!started.ok) setAlert(started.error);
      else if (pendingChanges) setAlert(PENDING_CHANGES_NOTICE);
    } catch (error) {
      if (isUnauthorized(error)) onSignedOut();
      else setAlert(error instanceof Error ? error.message : "This agent cannot be run right now.");
    } finally {
      setBusy(false);
      reload();
    }
  };

  const scope = scopeSummary(effectiveToolScope(agent));
  return (
    <div className="agt-editor">
      <header className="agt-header">
        <div>
          <AgentsLink href={agentHomeHref(agent.id)} navigate={navigate} className="agt-back">
            {agentDisplayName(agent)}
          </AgentsLink>
          <h1>{agentDisplayName(agent)}</h1>
        </div>
        <div className="agt-run-now">
          <button type="button" className="agt-button agt-button--primary" disabled={!runNow.enabled} onClick={() => void startRunNow()}>
            Run now
          </button>
          {runNow.reason !== null && <p className="agt-note">{runNow.reason}</p>}
        </div>
      </header>
      <nav className="agt-tabs" aria-label="Agent">
        <AgentsLink href={editorHref(agent.id, "settings")} navigate={navigate} className={`agt-tab${tab === "settings" ? " agt-tab--current" : ""}`}>
          Configuration
        </AgentsLink>
        <AgentsLink href={editorHref(agent.id, "runs")} navigate={navigate} className={`agt-tab${tab === "runs" ? " agt-tab--current" : ""}`}>
          Run log
        </AgentsLink>
      </nav>
      {tab === "runs" ? (
        <RunLogView log={log} selectedRunId={runId} alert={alert} />
      ) : (
        <>
        <dl className="agt-config">
          <dt>Description</dt>
          <dd>{agent.description ?? "—"}</dd>
          <dt>Starts</dt>
          <dd>{shortTriggerLabel(agent.triggerKind, agent.scheduleCron)}</dd>
          <dt>Tools</dt>
          <dd>{scope.text ?? scope.providers.map((provider) => provider.label).join(", ")}</dd>
        </dl>
        {capabilities !== null && (capabilities.draftRunV1 || capabilities.draftRunRestoreV1) && (
          <DraftTestSection
            deps={deps}
            agent={agent}
            canStart={capabilities.draftRunV1}
            canRestore={capabilities.draftRunRestoreV1}
            // The configuration form arrives with the editor; until then the saved draft is what is tested.
            saveForm={async () => agent}
            unsavedChanges={false}
            onSignedOut={onSignedOut}
          />
        )}
        </>
      )}
    </div>
  );
}
