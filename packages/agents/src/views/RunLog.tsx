import { useCallback, useEffect, useMemo, useState } from "react";
import { isUnauthorized } from "../client/agentsTransport";
import { RUN_LOG_LIMIT } from "../client/agentsClient";
import { isTerminalStatus, runDuration, runLabel, transcriptLink, type AgentRun } from "../model/runs";
import { createLatestRequest } from "../requests/latestRequest";
import type { AgentsDeps } from "./deps";

export const RUN_LOG_REFRESH_MS = 3000;

type Log = { state: "loading" } | { state: "ready"; runs: AgentRun[] } | { state: "failed"; message: string };

/**
 * The agent's runs, newest first. While any run is not terminal the log is read again every few
 * seconds; an answer overtaken by a newer read is dropped.
 */
export function useRunLog(deps: AgentsDeps, agentId: string, onSignedOut: () => void) {
  const [log, setLog] = useState<Log>({ state: "loading" });
  const reads = useMemo(createLatestRequest, []);
  const [generation, setGeneration] = useState(0);
  const reload = useCallback(() => setGeneration((n) => n + 1), []);

  useEffect(() => {
    const operation = reads.begin();
    deps.agents.listRuns(agentId, operation.signal).then(
      (runs) => operation.settle(runs, (answer) => setLog({ state: "ready", runs: answer })),
      (error: unknown) => {
        if (isUnauthorized(error)) onSignedOut();
        operation.settle(error, () =>
          setLog({ state: "failed", message: error instanceof Error && error.message !== "" ? error.message : "Could not load the run log" }),
        );
      },
    );
  }, [agentId, deps, generation, onSignedOut, reads]);

  useEffect(() => () => reads.close(), [reads]);

  const live = log.state === "ready" && log.runs.some((run) => !isTerminalStatus(run.status));
  useEffect(() => {
    if (!live) return;
    const timer = setTimeout(reload, RUN_LOG_REFRESH_MS);
    return () => clearTimeout(timer);
  }, [live, log, reload]);

  return { log, reload };
}

function startTime(iso: string | null): string {
  if (iso === null || Number.isNaN(Date.parse(iso))) return "unknown time";
  return new Date(iso).toLocaleString();
}

function RunEntry({ run, highlighted }: { run: AgentRun; highlighted: boolean }) {
  const { label, tone } = runLabel(run);
  const took = runDuration(run.startedAt, run.finishedAt);
  const error = run.error ?? (run.status === "expired" ? "Nobody answered in time." : null);
  return (
    <li className={`agt-run agt-tone--${tone}${highlighted ? " agt-run--selected" : ""}`} data-run-id={run.runId}>
      <span className="agt-run-label">
        {tone === "success" && <span aria-hidden="true">✓ </span>}
        {label}
      </span>
      <span className="agt-run-facts">
        {startTime(run.startedAt)} · {run.stepCount === 1 ? "1 step" : `${run.stepCount} steps`} · {run.triggerKind}
        {took !== null && ` · took ${took}`}
      </span>
      {error !== null && <span className="agt-run-error">{error}</span>}
      {run.threadId !== null && (
        <a className="agt-run-open" href={transcriptLink({ ...run, threadId: run.threadId })}>
          Open full session
        </a>
      )}
    </li>
  );
}

interface RunLogViewProps {
  log: Log;
  selectedRunId: string | null;
  alert: string | null;
}

export function RunLogView({ log, selectedRunId, alert }: RunLogViewProps) {
  return (
    <section className="agt-run-log" aria-label="Run log">
      <p className="agt-note">
        Every run this agent has made, newest first. Run now, at the top, uses its published configuration, not the
        draft on the Configuration tab.
      </p>
      {alert !== null && (
        <p className="agt-alert" role="alert">
          {alert}
        </p>
      )}
      {log.state === "loading" ? (
        <p className="agt-loading">Loading runs…</p>
      ) : log.state === "failed" ? (
        <p className="agt-alert" role="alert">
          {log.message}
        </p>
      ) : log.runs.length === 0 ? (
        <p className="agt-empty">This agent has not run yet.</p>
      ) : (
        <>
          <ul className="agt-runs">
            {log.runs.map((run) => (
              <RunEntry key={run.runId} run={run} highlighted={run.runId === selectedRunId} />
            ))}
          </ul>
          {log.runs.length >= RUN_LOG_LIMIT && (
            <p className="agt-note">
              Capped at the {RUN_LOG_LIMIT} most recent runs. Any older runs are not shown.
            </p>
          )}
        </>
      )}
    </section>
  );
}
