import { useEffect, useMemo, useRef, useState } from "react";
import type { DraftTestBody } from "../client/draftTestRequests";
import { isUnauthorized } from "../client/agentsTransport";
import type { Agent } from "../model/agentRecord";
import { canonicalDraftHash } from "../model/canonicalJson";
import {
  canStop,
  checkCancel,
  checkTestStatus,
  draftChangedSinceTest,
  interpretStart,
  isTestTerminal,
  readRestoredTest,
  STATUS_UNCONFIRMED_TEXT,
  type DraftTestCapture,
  type DraftTestMode,
} from "../model/draftTest";
import { readInputSchema, validateInputs, type FieldErrors, type FormValues } from "../model/inputSchema";
import { effectiveToolScope } from "../model/toolScope";
import { createLatestRequest } from "../requests/latestRequest";
import type { AgentsDeps } from "./deps";
import { RunInputForm } from "./RunInputForm";

const MODE_TEXT: Readonly<Record<DraftTestMode, readonly [string, string]>> = {
  fixture: ["No external tools", "Uses a closed test environment with no external tools. Tool access must be None."],
  connected: [
    "Connected tools",
    "Uses your current access and approval rules. Connected tests can read, write or send through real tools.",
  ],
};

const STATUS_TEXT: Readonly<Record<string, string>> = {
  running: "Running",
  succeeded: "Succeeded",
  failed: "Failed",
  needs_attention: "Waiting for approval",
  abandoned: "Stalled",
  expired: "Expired",
};

interface DraftTestSectionProps {
  deps: AgentsDeps;
  agent: Agent;
  canStart: boolean;
  canRestore: boolean;
  /** Saves the editor's form as the draft and answers the saved agent. */
  saveForm: () => Promise<Agent>;
  unsavedChanges: boolean;
  onSignedOut: () => void;
}

/** Tests a captured copy of the saved draft, pinned to it by the canonical draft hash. */
export function DraftTestSection({ deps, agent, canStart, canRestore, saveForm, unsavedChanges, onSignedOut }: DraftTestSectionProps) {
  const schemaReadable = agent.inputSchema === null || agent.inputSchema === undefined || readInputSchema(agent.inputSchema) !== null;
  const schema = useMemo(() => readInputSchema(agent.inputSchema ?? { properties: {} }), [agent.inputSchema]);
  const [mode, setMode] = useState<DraftTestMode>("fixture");
  const [understood, setUnderstood] = useState(false);
  const [values, setValues] = useState<FormValues>(() => new Map());
  const [errors, setErrors] = useState<FieldErrors>(() => new Map());
  const [alert, setAlert] = useState<string | null>(null);
  const [failedOnce, setFailedOnce] = useState(false);
  const [busy, setBusy] = useState(false);
  const [capture, setCapture] = useState<DraftTestCapture | null>(null);
  const [savedHash, setSavedHash] = useState<string | null>(null);
  /** Reused unchanged, operation key included, by every retry until it succeeds or is refused. */
  const prepared = useRef<{ body: DraftTestBody; savedVersion: number } | null>(null);
  const operations = useMemo(createLatestRequest, []);

  useEffect(() => () => operations.close(), [operations]);
  useEffect(() => {
    canonicalDraftHash(agent).then(setSavedHash, () => setSavedHash(null));
  }, [agent]);

  const fail = (error: unknown, text: string) => {
    if (isUnauthorized(error)) onSignedOut();
    else setAlert(text);
  };

  useEffect(() => {
    if (!canRestore) return;
    const operation = operations.begin();
    deps.agents.getLatestDraftTest(agent.id).then(
      (answer) =>
        operation.settle(readRestoredTest(answer, agent.id), (restored) => {
          if (restored.kind === "restored") setCapture(restored.capture);
          else if (restored.kind === "failed") setAlert(restored.reason);
        }),
      (error: unknown) => operation.isCurrent() && fail(error, "The previous captured test could not be loaded. Reload the agent to try again."),
    );
    // Restored once per opened agent; later answers are guarded by the operation.
  }, [agent.id, canRestore, deps, operations]);

  if (!schemaReadable) {
    return <p className="agt-note">This draft needs inputs this form cannot read. Reload the agent or ask Kestrune to simplify its inputs.</p>;
  }

  async function prepare(): Promise<{ body: DraftTestBody; savedVersion: number } | string> {
    const saved = await saveForm();
    const savedSchema = saved.inputSchema === null || saved.inputSchema === undefined ? readInputSchema({ properties: {} }) : readInputSchema(saved.inputSchema);
    if (!savedSchema) return "The saved draft inputs are unavailable. Reload the agent before testing.";
    const checked = validateInputs(savedSchema, values);
    if (!checked.ok) return "The saved draft inputs changed. Check the test inputs and try again.";
    const scopeSource = saved.draft && Object.hasOwn(saved.draft, "toolScope") ? { ...saved, toolScope: saved.draft["toolScope"] } : saved;
    if (mode === "fixture" && effectiveToolScope(scopeSource).mode !== "none") {
      return "Testing with no external tools requires Tool access set to None. Choose Connected tools to test with the draft’s current tools.";
    }
    const body: DraftTestBody = {
      expectedDraftHash: await canonicalDraftHash(saved),
      mode,
      inputs: { ...checked.inputs },
      operationKey: crypto.randomUUID(),
    };
    return { body, savedVersion: saved.version };
  }

  const start = async () => {
    if (!canStart || busy || capture !== null || (mode === "connected" && !understood)) return;
    const checked = schema ? validateInputs(schema, values) : { ok: true as const };
    if (!checked.ok) {
      setErrors(checked.errors);
      return;
    }
    setErrors(new Map());
    setAlert(null);
    setBusy(true);
    const operation = operations.begin();
    try {
      if (prepared.current === null) {
        const made = await prepare();
        if (typeof made === "string") {
          operation.settle(made, setAlert);
          return;
        }
        prepared.current = made;
      }
      const { body, savedVersion } = prepared.current;
      const outcome = interpretStart(await deps.agents.startDraftTest(agent.id, body));
      operation.settle(outcome, (result) => {
        if (result.kind === "started") {
          prepared.current = null;
          setFailedOnce(false);
          setCapture({
            runId: result.runId,
            revisionId: result.revisionId,
            behaviorHash: result.behaviorHash,
            mode: body.mode,
            savedVersion,
            draftHash: body.expectedDraftHash,
            status: null,
            endedReason: null,
            threadId: null,
            matchesCurrentDraft: null,
            currentDraftVersion: null,
            inputs: null,
          });
          return;
        }
        if (result.kind === "refused") prepared.current = null;
        setFailedOnce(true);
        setAlert(result.text);
      });
    } catch (error) {
      if (operation.isCurrent()) {
        setFailedOnce(true);
        fail(error, error instanceof Error && error.message !== "" ? error.message : "Draft testing is unavailable. Try again after checking the saved draft.");
      }
    } finally {
      setBusy(false);
    }
  };

  const refresh = async (current: DraftTestCapture) => {
    const operation = operations.begin();
    try {
      const checked = checkTestStatus(await deps.agents.getDraftTest(agent.id, current.runId), current, agent.id, canRestore);
      operation.settle(checked, (result) => {
        if (result.ok) setCapture({ ...current, ...result.update });
        setAlert(result.ok ? null : STATUS_UNCONFIRMED_TEXT);
      });
    } catch (error) {
      if (operation.isCurrent()) fail(error, STATUS_UNCONFIRMED_TEXT);
    }
  };

  const stop = async (current: DraftTestCapture) => {
    const operation = operations.begin();
    try {
      const checked = checkCancel(await deps.agents.cancelRun(current.runId), current.runId);
      operation.settle(checked, (result) => {
        if (result.ok) setCapture({ ...current, status: result.status, endedReason: result.cancelled ? "cancelled" : current.endedReason });
        setAlert(result.ok ? null : result.reason);
      });
    } catch (error) {
      if (operation.isCurrent()) fail(error, "Draft test could not be stopped. Refresh its status or try Stop again.");
    }
  };

  const changed = draftChangedSinceTest({ capture, unsavedChanges, savedDraftHash: savedHash, savedVersion: agent.version });
  const statusText =
    capture === null ? null : capture.endedReason === "cancelled" ? "Cancelled" : capture.status === null ? "Test started" : (STATUS_TEXT[capture.status] ?? capture.status);

  return (
    <section className="agt-draft-test" aria-label="Test saved draft">
      <h2>Test saved draft</h2>
      <p className="agt-note">Save the form and test a captured copy. Testing does not publish the agent.</p>
      {alert !== null && (
        <p className="agt-alert" role="alert">
          {alert}
        </p>
      )}
      {capture === null ? (
        <>
          <fieldset className="agt-modes">
            <legend>Test mode</legend>
            {(Object.keys(MODE_TEXT) as DraftTestMode[]).map((key) => (
              <label key={key}>
                <input type="radio" name="agt-test-mode" checked={mode === key} onChange={() => setMode(key)} />
                {MODE_TEXT[key][0]}
                <span className="agt-help">{MODE_TEXT[key][1]}</span>
              </label>
            ))}
          </fieldset>
          {mode === "connected" && (
            <label>
              <input type="checkbox" checked={understood} onChange={(event) => setUnderstood(event.target.checked)} />I
              understand this test can use real tools and have real effects.
            </label>
          )}
          {schema && schema.properties.size > 0 && (
            <RunInputForm schema={schema} values={values} errors={errors} onChange={(name, value) => setValues((previous) => new Map(previous).set(name, value))} />
          )}
          {canStart && (
            <button
              type="button"
              className="agt-button agt-button--primary"
              disabled={busy || (mode === "connected" && !understood)}
              onClick={() => void start()}
            >
              {failedOnce ? "Retry test" : "Test draft"}
            </button>
          )}
        </>
      ) : (
        <div className="agt-test-capture">
          <p role="status">{statusText}</p>
          {changed && <p className="agt-note">Draft changed since this test. Test again to check your latest changes.</p>}
          <h3>Test details</h3>
          <dl>
            <dt>Run</dt>
            <dd>{capture.runId}</dd>
            <dt>Revision</dt>
            <dd>{capture.revisionId}</dd>
            <dt>Behavior</dt>
            <dd>{capture.behaviorHash}</dd>
          </dl>
          <p>Test mode: {MODE_TEXT[capture.mode][0]}</p>
          <p>Saved draft version {capture.savedVersion}</p>
          {capture.inputs !== null && (
            <dl className="agt-test-inputs">
              {Object.entries(capture.inputs).map(([name, value]) => (
                <div key={name}>
                  <dt>{name}</dt>
                  <dd>{typeof value === "string" || typeof value === "number" || typeof value === "boolean" ? String(value) : ""}</dd>
                </div>
              ))}
            </dl>
          )}
          <p className="agt-run-links">
            <button type="button" className="agt-button" onClick={() => void refresh(capture)}>
              Refresh test
            </button>
            {canStop(capture.status) && capture.endedReason !== "cancelled" && (
              <button type="button" className="agt-button" onClick={() => void stop(capture)}>
                Stop test
              </button>
            )}
            {isTestTerminal(capture.status) && (
              <button
                type="button"
                className="agt-button"
                onClick={() => {
                  operations.begin();
                  setCapture(null);
                  setAlert(null);
                }}
              >
                Set up another test
              </button>
            )}
          </p>
        </div>
      )}
    </section>
  );
}
