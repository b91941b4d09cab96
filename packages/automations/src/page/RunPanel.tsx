import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { Select } from "@k4471/bw-design-library/react/select";
import { useEffect, useRef, useState } from "react";
import { AutomationsUnauthorizedError } from "../client/errors";
import { STEP_LABELS, type FlowRun, type RunStep } from "../client/runReaders";
import { RunRefusedError, type RunRevision, type RunsClient } from "../client/runsClient";
import { convertInputs } from "../rules/inputValues";
import { DEFAULT_MAX_LENGTH, readSchemaFields } from "../rules/schemaFields";

export interface RunPanelProps {
  runs: RunsClient;
  flowId: string;
  revisionId: string;
  onUnauthorized: () => void;
}

const ENDED = new Set(["succeeded", "failed", "cancelled", "expired"]);

interface Prepared {
  operationKey: string;
  inputs: Record<string, unknown>;
}

const message = (error: unknown) => (error instanceof Error ? error.message : "This automation run is unavailable");

export function RunPanel({ runs, flowId, revisionId, onUnauthorized }: RunPanelProps) {
  const [revision, setRevision] = useState<RunRevision | null | "failed">(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [texts, setTexts] = useState<Record<string, string>>(() => Object.create(null));
  // Prepared once and reused by "Retry start", so a start the gateway did receive runs once.
  const [prepared, setPrepared] = useState<Prepared | null>(null);
  const [run, setRun] = useState<FlowRun | null>(null);
  const [steps, setSteps] = useState<RunStep[] | null>(null);
  const [busy, setBusy] = useState(false);
  const live = useRef(true);
  useEffect(() => () => void (live.current = false), []);

  useEffect(() => {
    const abort = new AbortController();
    runs.getRunRevision(flowId, revisionId, abort.signal).then(setRevision, (error: unknown) => {
      if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
      if (!abort.signal.aborted) {
        setRevision("failed");
        setFailure(message(error));
      }
    });
    return () => abort.abort();
  }, [runs, flowId, revisionId, onUnauthorized]);

  async function act(work: () => Promise<void>) {
    setBusy(true);
    setFailure(null);
    try {
      await work();
    } catch (error) {
      if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
      if (live.current) setFailure(message(error));
      throw error;
    } finally {
      if (live.current) setBusy(false);
    }
  }

  const fields = revision !== null && revision !== "failed" ? readSchemaFields(revision.inputSchema, 50) : null;
  const converted = fields ? convertInputs(fields, texts) : null;

  function start() {
    const request = prepared ?? (converted ? { operationKey: crypto.randomUUID(), inputs: { ...converted } } : null);
    if (!request) return;
    setPrepared(request);
    act(async () => {
      const started = await runs.startRun(flowId, revisionId, request.operationKey, request.inputs);
      if (!live.current) return;
      setRun(started);
      setSteps(null);
      setPrepared(null);
    }).catch((error: unknown) => {
      if (error instanceof RunRefusedError && live.current) setPrepared(null);
    });
  }

  const refresh = (shown: FlowRun) =>
    act(async () => {
      const read = await runs.getRun(flowId, shown.runId, revisionId);
      if (!live.current) return;
      setRun(read.run);
      setSteps(read.steps);
    }).catch(() => undefined);

  const stop = (shown: FlowRun) =>
    act(async () => {
      const stopped = await runs.stopRun(flowId, shown.runId);
      if (live.current) setRun({ ...shown, status: stopped.status as FlowRun["status"] });
    }).catch(() => undefined);

  if (revision === null) return <p>Loading published automation…</p>;
  return (
    <section className="oaut-run" aria-label="Run automation">
      <h2>Run automation</h2>
      {failure && <p role="alert">{failure}</p>}
      {revision !== "failed" && <p>This run uses published version {revision.version}.</p>}
      {revision !== "failed" && fields === null && (
        <p>This automation needs inputs that this form cannot edit yet. Ask Kestrune to simplify its published inputs.</p>
      )}
      {fields?.map((field) => {
        const label = field.name + (field.required ? " (required)" : "");
        const readOnly = prepared !== null || busy;
        const set = (value: string) => setTexts((current) => Object.assign(Object.create(null), current, { [field.name]: value }));
        if (field.type === "boolean") {
          return (
            <Select
              key={field.name}
              label={label}
              value={texts[field.name] ?? ""}
              disabled={readOnly}
              onChange={set}
              options={[
                { value: "", label: "Choose…" },
                { value: "true", label: "Yes" },
                { value: "false", label: "No" },
              ]}
            />
          );
        }
        const help =
          (field.type === "number" ? "Enter a number." : "Enter text.") +
          (field.enum ? ` Choices: ${field.enum.join(", ")}.` : "") +
          (field.type === "string" ? ` Up to ${field.maxLength ?? DEFAULT_MAX_LENGTH} characters.` : "");
        return (
          <div key={field.name}>
            <Input label={label} value={texts[field.name] ?? ""} readOnly={readOnly} onInput={(event) => set(event.detail.value)} />
            <p className="oaut-help">{help}</p>
          </div>
        );
      })}
      {run === null && fields !== null && (
        <Button disabled={busy || (prepared === null && converted === null)} onClick={start}>
          {prepared !== null && failure !== null ? "Retry start" : "Start run"}
        </Button>
      )}
      {run && (
        <div className="oaut-run__status">
          <p>{run.status.charAt(0).toUpperCase() + run.status.slice(1)}</p>
          {steps === null ? (
            <p>Step details are unavailable. Refresh status to try again.</p>
          ) : (
            <ol>
              {steps.map((step, index) => (
                <li key={step.nodeId}>
                  Step {index + 1}: {STEP_LABELS[step.status]}
                  {"childRunId" in step && (
                    <>
                      {" "}
                      <a href={`/agents/${encodeURIComponent(step.agentId)}?tab=runs&run=${encodeURIComponent(step.childRunId)}`}>Open conversation</a>
                    </>
                  )}
                </li>
              ))}
            </ol>
          )}
          <Button variant="secondary" disabled={busy} onClick={() => void refresh(run)}>
            Refresh status
          </Button>
          {!ENDED.has(run.status) && (
            <Button variant="danger" disabled={busy} onClick={() => void stop(run)}>
              Stop run
            </Button>
          )}
        </div>
      )}
    </section>
  );
}
