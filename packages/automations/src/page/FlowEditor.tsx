import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { Suspense, lazy, useCallback, useEffect, useReducer, useRef, useState } from "react";
import type { AutomationsClient } from "../client/automationsClient";
import { AutomationsUnauthorizedError, DraftConflictError, FlowValidationError, type FlowIssue } from "../client/errors";
import type { Activation, AgentRevision, Flow } from "../client/flowTypes";
import { canEdit, canRedo, canUndo, editorReducer, initialEditorState, isDirty, type Snapshot } from "../editor/editorState";
import { withCanvasView } from "../editor/canvasEdits";
import { automationInputNames, inputNameProblem, withAutomationInput, withBinding, withStep } from "../editor/draftEdits";
import { isLinearChain } from "../rules/chain";
import { issueLabel } from "../rules/issueText";
import type { RunsClient } from "../client/runsClient";
import { AddStepDialog } from "./AddStepDialog";
import { CanvasBoundary } from "./CanvasBoundary";
import { RunPanel } from "./RunPanel";
import { SchedulePanel } from "./SchedulePanel";
import { StepDetails } from "./StepDetails";
import { StepList } from "./StepList";
import { TriggerEditor } from "./TriggerEditor";

export interface FlowEditorProps {
  client: AutomationsClient;
  flow: Flow;
  schedulesOn: boolean;
  /** Set when manual runs are on: the "Run" panel starts runs of the latest published version. */
  runs: RunsClient | null;
  onBack: () => void;
  onUnauthorized: () => void;
}

// The canvas library is fetched only when the canvas is first shown.
const FlowCanvas = lazy(() => import("./FlowCanvas").then((loaded) => ({ default: loaded.FlowCanvas })));

const CONFLICT_TEXT =
  "This draft changed elsewhere. Your local changes have not been saved. Reload latest to discard your local changes and open the latest saved draft.";
const MAX_LOADED_REVISIONS = 32;

function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

export function FlowEditor({ client, flow: opened, schedulesOn, runs, onBack, onUnauthorized }: FlowEditorProps) {
  const [flow, setFlow] = useState(opened);
  const [state, dispatch] = useReducer(editorReducer, opened, initialEditorState);
  const [revisions, setRevisions] = useState<Record<string, AgentRevision | "failed">>({});
  const [selected, setSelected] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [triggerValid, setTriggerValid] = useState(true);
  const [issues, setIssues] = useState<FlowIssue[] | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [inputName, setInputName] = useState("");
  const [inputProblem, setInputProblem] = useState<string | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  const [running, setRunning] = useState(false);
  const [view, setView] = useState<"canvas" | "list">("list");
  const editorRef = useRef<HTMLElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  // Undo and redo redraw the canvas; focus that was in it goes back to the editor, not the page.
  const refocus = useRef(false);
  useEffect(() => {
    if (refocus.current) editorRef.current?.focus();
    refocus.current = false;
  }, [editorKey]);
  // Reloading makes answers to earlier loads, saves and publishes stale.
  const generation = useRef(0);
  useEffect(() => () => void (generation.current += 1), []);

  const { definition } = state.current;
  const dirty = isDirty(state);
  const busy = state.phase !== "idle";

  const revisionIds = [...new Set(definition?.nodes.map((node) => node.revisionId) ?? [])].slice(0, MAX_LOADED_REVISIONS);
  const revisionKey = revisionIds.join(",");
  useEffect(() => {
    const abort = new AbortController();
    for (const id of revisionKey === "" ? [] : revisionKey.split(",")) {
      if (revisions[id] !== undefined) continue;
      client.getOwnedAgentRevision(id, abort.signal).then(
        (revision) => setRevisions((known) => ({ ...known, [id]: revision })),
        (error: unknown) => {
          if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
          if (!abort.signal.aborted) setRevisions((known) => ({ ...known, [id]: "failed" }));
        },
      );
    }
    return () => abort.abort();
    // Only the set of pinned revisions starts loads; answers fill the map.
  }, [client, revisionKey]);

  const revisionOf = useCallback(
    (nodeId: string) => {
      const node = definition?.nodes.find((item) => item.id === nodeId);
      const revision = node ? revisions[node.revisionId] : undefined;
      return revision && revision !== "failed" ? revision : null;
    },
    [definition, revisions],
  );

  const edit = (change: (current: Snapshot) => Snapshot) => dispatch({ type: "edit", change });

  const redraw = useCallback((action: { type: "undo" } | { type: "redo" }) => {
    refocus.current = canvasRef.current?.contains(document.activeElement) ?? false;
    dispatch(action);
    setEditorKey((key) => key + 1);
  }, []);
  const undo = useCallback(() => redraw({ type: "undo" }), [redraw]);
  const redo = useCallback(() => redraw({ type: "redo" }), [redraw]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "z" || inTextField(event.target)) return;
      event.preventDefault();
      if (event.shiftKey) redo();
      else undo();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [undo, redo]);

  function fail(error: unknown, fallback: string) {
    if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
    setMessage(fallback);
  }

  async function save() {
    const mine = generation.current;
    const sent = state.current;
    dispatch({ type: "save-started" });
    setMessage(null);
    try {
      const draft = await client.saveDraft(flow.id, { expectedVersion: state.version, ...sent });
      if (generation.current === mine) dispatch({ type: "saved", sent, draft });
    } catch (error) {
      if (generation.current !== mine) return;
      dispatch({ type: "save-failed", conflict: error instanceof DraftConflictError });
      if (!(error instanceof DraftConflictError)) fail(error, "Your changes could not be saved. Your local draft is still here.");
    }
  }

  async function publish() {
    const mine = generation.current;
    dispatch({ type: "publish-started" });
    setMessage(null);
    setIssues(null);
    try {
      const revision = await client.publishFlow(flow.id, state.version);
      if (generation.current !== mine) return;
      setFlow((current) => ({ ...current, latestPublishedRevisionId: revision.id, latestPublishedVersion: revision.version }));
      dispatch({ type: "publish-ended", conflict: false });
    } catch (error) {
      if (generation.current !== mine) return;
      dispatch({ type: "publish-ended", conflict: error instanceof DraftConflictError });
      if (error instanceof FlowValidationError) setIssues(error.issues);
      else if (!(error instanceof DraftConflictError)) fail(error, "This automation could not be published. Your draft is still here.");
    }
  }

  async function reloadLatest() {
    const mine = ++generation.current;
    dispatch({ type: "reload-started" });
    setMessage(null);
    try {
      const latest = await client.getFlow(flow.id);
      if (generation.current !== mine) return;
      setFlow(latest);
      setIssues(null);
      dispatch({ type: "reloaded", flow: latest });
      setEditorKey((key) => key + 1);
    } catch (error) {
      if (generation.current !== mine) return;
      dispatch({ type: "reload-failed" });
      fail(error, "The latest draft could not be loaded. Your local changes are still here.");
    }
  }

  function addStep(revision: AgentRevision) {
    const nodeId = crypto.randomUUID();
    setRevisions((known) => ({ ...known, [revision.revisionId]: revision }));
    edit((current) => withStep(current, nodeId, revision.revisionId));
    setSelected(nodeId);
    setAdding(false);
  }

  function addInput() {
    const name = inputName.trim();
    const problem = inputNameProblem(definition, name);
    setInputProblem(problem);
    if (problem !== null) return;
    edit((current) => withAutomationInput(current, name));
    setInputName("");
  }

  const onActivation = useCallback((activation: Activation) => {
    setFlow((current) => ({ ...current, enabled: activation.enabled, activeRevisionId: activation.activeRevisionId }));
  }, []);

  const chain = definition === null || isLinearChain(definition);
  const canAdd = chain && canEdit(state) && state.phase === "idle" && (definition?.nodes.length ?? 0) < 31;
  const stepName = (nodeId: string) => revisionOf(nodeId)?.name ?? null;
  const status =
    (flow.latestPublishedVersion === null ? "Draft" : `Published version ${flow.latestPublishedVersion}`) +
    (flow.enabled ? " · Enabled" : " · Disabled");

  return (
    <section className="oaut-editor" aria-label="Automation editor" ref={editorRef} tabIndex={-1}>
      <header className="oaut-editor__header">
        <Button variant="ghost" onClick={onBack}>
          Back to automations
        </Button>
        <h1>{flow.name}</h1>
        <p>{status}</p>
        {state.phase === "reloading" && <p>Loading latest draft…</p>}
        {runs && flow.latestPublishedRevisionId !== null && (
          <Button variant="secondary" onClick={() => setRunning((open) => !open)}>
            Run
          </Button>
        )}
      </header>
      {running && runs && flow.latestPublishedRevisionId !== null && (
        <RunPanel key={flow.latestPublishedRevisionId} runs={runs} flowId={flow.id} revisionId={flow.latestPublishedRevisionId} onUnauthorized={onUnauthorized} />
      )}
      {(schedulesOn || flow.activeRevisionId !== null) && (
        <SchedulePanel
          client={client}
          flowId={flow.id}
          latestRevisionId={flow.latestPublishedRevisionId}
          latestVersion={flow.latestPublishedVersion}
          schedulesOn={schedulesOn}
          onConfirmed={onActivation}
          onUnauthorized={onUnauthorized}
        />
      )}
      <div className="oaut-editor__toolbar">
        <Button variant="secondary" disabled={!canAdd} onClick={() => setAdding(true)}>
          Add agent step
        </Button>
        <div className="oaut-view-choice" role="group" aria-label="Show steps as">
          <Button variant={view === "canvas" ? "secondary" : "ghost"} aria-pressed={view === "canvas"} onClick={() => setView("canvas")}>
            Canvas
          </Button>
          <Button variant={view === "list" ? "secondary" : "ghost"} aria-pressed={view === "list"} onClick={() => setView("list")}>
            Step list
          </Button>
        </div>
        <Button variant="ghost" disabled={!canUndo(state)} onClick={undo}>
          Undo
        </Button>
        <Button variant="ghost" disabled={!canRedo(state)} onClick={redo}>
          Redo
        </Button>
        <Button variant="secondary" disabled={!dirty || definition === null || !triggerValid || busy} onClick={() => void save()}>
          {state.phase === "saving" ? "Saving draft…" : "Save draft"}
        </Button>
        <Button disabled={dirty || definition === null || !triggerValid || busy} onClick={() => void publish()}>
          {state.phase === "publishing" ? "Publishing…" : "Publish"}
        </Button>
      </div>
      {!chain && (
        <p>Adding an agent step requires a single connected line of agent steps with fewer than 32 steps.</p>
      )}
      {state.phase === "conflict" && (
        <div role="alert" className="oaut-conflict">
          <p>{CONFLICT_TEXT}</p>
          <Button onClick={() => void reloadLatest()}>Reload latest</Button>
        </div>
      )}
      {message && <p role="alert">{message}</p>}
      {issues && (
        <div className="oaut-issues" role="alert">
          <p>Review these settings before publishing.</p>
          {issues.map((issue, index) => (
            <Button key={index} variant="secondary" onClick={() => issue.nodeId !== undefined && setSelected(issue.nodeId)}>
              {issueLabel(issue, stepName)}
            </Button>
          ))}
        </div>
      )}
      <div className="oaut-editor__body" key={editorKey}>
        {view === "canvas" && definition !== null ? (
          <div ref={canvasRef}>
            <CanvasBoundary>
              <Suspense fallback={<p>Loading canvas…</p>}>
                <FlowCanvas
                  definition={definition}
                  layout={state.current.layout}
                  revisionOf={revisionOf}
                  selected={selected}
                  disabled={!canEdit(state)}
                  onSelect={setSelected}
                  onView={(positions, viewport) => edit((current) => withCanvasView(current, positions, viewport))}
                />
              </Suspense>
            </CanvasBoundary>
          </div>
        ) : (
          <StepList definition={definition} revisionOf={revisionOf} selected={selected} onSelect={setSelected} />
        )}
        {definition !== null && selected !== null && (
          <StepDetails
            definition={definition}
            nodeId={selected}
            revisionOf={revisionOf}
            disabled={!canEdit(state)}
            onBind={(input, binding) => edit((current) => withBinding(current, selected, input, binding))}
          />
        )}
        <section className="oaut-automation-inputs" aria-label="Automation inputs">
          <h2>Automation inputs</h2>
          <p>Add information people provide when they run this automation.</p>
          <ul>
            {automationInputNames(definition).map((name) => (
              <li key={name}>{name}</li>
            ))}
          </ul>
          <Input label="Input name" value={inputName} disabled={definition === null || !canEdit(state)} onInput={(event) => setInputName(event.detail.value)} />
          <p className="oaut-help">Text inputs are required and accept up to 3,000 characters.</p>
          {inputProblem && <p role="alert">{inputProblem}</p>}
          <Button variant="secondary" disabled={definition === null || !canEdit(state) || inputName.trim() === ""} onClick={addInput}>
            Add text input
          </Button>
        </section>
        <TriggerEditor
          trigger={state.current.trigger}
          definition={definition}
          disabled={!canEdit(state)}
          onChange={(trigger) => edit((current) => ({ ...current, trigger }))}
          onValidity={setTriggerValid}
        />
      </div>
      {adding && <AddStepDialog client={client} onAdd={addStep} onCancel={() => setAdding(false)} />}
    </section>
  );
}
