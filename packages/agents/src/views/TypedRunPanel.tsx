import { useEffect, useMemo, useRef, useState } from "react";
import { isUnauthorized } from "../client/agentsTransport";
import type { Agent } from "../model/agentRecord";
import { gatewayFieldErrors, readInputSchema, validateInputs, type FieldErrors, type FormValues } from "../model/inputSchema";
import { safeRunLink, type AgentRun } from "../model/runs";
import { followRun } from "../requests/followRun";
import { createLatestRequest } from "../requests/latestRequest";
import type { AgentsDeps } from "./deps";
import { AgentsLink } from "./AgentsLink";
import type { Navigate } from "./navigation";
import { RunInputForm } from "./RunInputForm";
import { RunResultView, runResultLine } from "./RunResultView";

type Phase =
  | { kind: "form" }
  | { kind: "running"; runId: string }
  | { kind: "done"; run: AgentRun }
  | { kind: "untracked"; text: string; runId: string };

const START_REFUSALS: Readonly<Record<number, string>> = {
  400: "Orvia could not use these inputs. Check them and try again.",
  404: "You cannot run this agent here yet.",
};

interface TypedRunPanelProps {
  deps: AgentsDeps;
  agent: Agent;
  onSignedOut: () => void;
  /** Called on close when a run was followed, so the gallery's summaries are read again. */
  onRunFollowed: () => void;
  navigate: Navigate;
}

/** Runs the published agent from a form built from its input schema and follows the run to its end. */
export function TypedRunPanel({ deps, agent, onSignedOut, onRunFollowed, navigate }: TypedRunPanelProps) {
  const schema = useMemo(() => (agent.inputSchema === null ? null : readInputSchema(agent.inputSchema)), [agent.inputSchema]);
  const [values, setValues] = useState<FormValues>(() => new Map());
  const [errors, setErrors] = useState<FieldErrors>(() => new Map());
  const [alert, setAlert] = useState<string | null>(null);
  const [phase, setPhase] = useState<Phase>({ kind: "form" });
  const [busy, setBusy] = useState(false);
  const follows = useMemo(createLatestRequest, []);
  const followed = useRef(false);
  const onClosed = useRef(onRunFollowed);
  onClosed.current = onRunFollowed;

  useEffect(
    () => () => {
      follows.close();
      if (followed.current) onClosed.current();
    },
    [follows],
  );

  if (agent.inputSchema === undefined || (agent.inputSchema !== null && schema === null)) {
    return <p className="agt-note">Running this agent from a form is not available to you yet. You can still chat with it.</p>;
  }

  const follow = (runId: string) => {
    const operation = follows.begin();
    followed.current = true;
    setPhase({ kind: "running", runId });
    followRun(runId, { client: deps.agents, signal: operation.signal }).then(
      (outcome) =>
        operation.settle(outcome, (ended) =>
          setPhase(ended.kind === "ended" ? { kind: "done", run: ended.run } : { kind: "untracked", text: ended.text, runId }),
        ),
      (error: unknown) => {
        if (isUnauthorized(error)) onSignedOut();
      },
    );
  };

  const submit = async () => {
    const checked = schema === null ? ({ ok: true, inputs: {} } as const) : validateInputs(schema, values);
    setAlert(null);
    if (!checked.ok) {
      setErrors(checked.errors);
      return;
    }
    setErrors(new Map());
    setBusy(true);
    try {
      const started = await deps.agents.startRun(agent.id, checked.inputs);
      if (started.ok) {
        follow(started.runId);
        return;
      }
      const fieldErrors = schema === null ? new Map<string, string>() : gatewayFieldErrors(schema, started.fields);
      setErrors(fieldErrors);
      if (fieldErrors.size === 0) setAlert(START_REFUSALS[started.status] ?? started.error);
    } catch (error) {
      if (isUnauthorized(error)) onSignedOut();
      else setAlert(error instanceof Error && error.message !== "" ? error.message : "Could not start the run.");
    } finally {
      setBusy(false);
    }
  };

  const runAgain = () => {
    follows.begin();
    setPhase({ kind: "form" });
  };
  const origin = window.location.origin;

  return (
    <section className="agt-run-panel" aria-label="Run">
      {phase.kind === "form" && (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          {schema === null || schema.properties.size === 0 ? (
            <p className="agt-note">This agent takes no inputs.</p>
          ) : (
            <RunInputForm
              schema={schema}
              values={values}
              errors={errors}
              onChange={(name, value) => setValues((previous) => new Map(previous).set(name, value))}
            />
          )}
          {alert !== null && (
            <p className="agt-alert" role="alert">
              {alert}
            </p>
          )}
          <button type="submit" className="agt-button agt-button--primary" disabled={busy}>
            Run
          </button>
        </form>
      )}
      {phase.kind === "running" && <p role="status">Running… This page updates when the run ends.</p>}
      {phase.kind === "untracked" && <p role="status">{phase.text}</p>}
      {phase.kind === "done" && (
        <div className="agt-run-done">
          <p role="status">{runResultLine(phase.run)}</p>
          <RunResultView
            run={phase.run}
            outputSchema={agent.outputSchema}
            loadMarkdown={deps.loadMarkdown}
            mediaOrigins={[new URL(deps.gatewayBaseUrl, origin).origin]}
          />
        </div>
      )}
      {(phase.kind === "done" || phase.kind === "untracked") && (
        <p className="agt-run-links">
          <AgentsLink
            href={safeRunLink(phase.kind === "done" ? phase.run : { link: null, agentId: agent.id, runId: phase.runId }, origin)}
            navigate={navigate}
          >
            Open in run log
          </AgentsLink>
          <button type="button" className="agt-button" onClick={runAgain}>
            Run again
          </button>
        </p>
      )}
    </section>
  );
}
