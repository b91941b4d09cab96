import { describe, expect, it } from "vitest";
import type { Flow, FlowDraft } from "../client/flowTypes";
import { withCanvasView } from "./canvasEdits";
import { withStep } from "./draftEdits";
import { canUndo, editorReducer, initialEditorState, isDirty, MAX_UNDO, type EditorAction, type EditorState, type Snapshot } from "./editorState";

const layout = { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] };
const draft = (version: number, zoom = 1): FlowDraft => ({
  version,
  definition: null,
  layout: { ...layout, viewport: { x: 0, y: 0, zoom } },
  trigger: { kind: "manual" },
});
const flow = (version: number, zoom = 1): Flow => ({
  id: "f",
  name: "Digest",
  latestPublishedRevisionId: null,
  latestPublishedVersion: null,
  enabled: false,
  activeRevisionId: null,
  version,
  draft: draft(version, zoom),
});
const zoomTo = (zoom: number): EditorAction => ({
  type: "edit",
  change: (current: Snapshot) => ({ ...current, layout: { ...current.layout, viewport: { ...current.layout.viewport, zoom } } }),
});
const run = (state: EditorState, ...actions: EditorAction[]) => actions.reduce(editorReducer, state);
const zoomOf = (state: EditorState) => state.current.layout.viewport.zoom;

describe("editor state", () => {
  it("undoes and redoes snapshots, and a new change clears redo", () => {
    const state = run(initialEditorState(flow(1)), zoomTo(2), zoomTo(3), { type: "undo" });
    expect(zoomOf(state)).toBe(2);
    expect(zoomOf(run(state, { type: "redo" }))).toBe(3);
    const branched = run(state, zoomTo(5));
    expect(branched.redo).toEqual([]);
    expect(zoomOf(run(branched, { type: "redo" }))).toBe(5);
  });

  it("keeps at most 100 undo entries", () => {
    let state = initialEditorState(flow(1));
    for (let zoom = 2; zoom < 2 + MAX_UNDO + 20; zoom += 1) state = run(state, zoomTo(zoom));
    expect(state.undo).toHaveLength(MAX_UNDO);
    for (let step = 0; step < MAX_UNDO; step += 1) state = run(state, { type: "undo" });
    expect(zoomOf(state)).toBe(21);
    expect(canUndo(state)).toBe(false);
  });

  it("keeps edits made during a save, unsaved, on the new version", () => {
    const edited = run(initialEditorState(flow(1)), zoomTo(2));
    const sent = edited.current;
    const saving = run(edited, { type: "save-started" }, zoomTo(3));
    expect(canUndo(saving)).toBe(false);
    const saved = run(saving, { type: "saved", sent, draft: draft(2, 2) });
    expect(saved.phase).toBe("idle");
    expect(saved.version).toBe(2);
    expect(zoomOf(saved)).toBe(3);
    expect(isDirty(saved)).toBe(true);
    expect(isDirty(run(saved, { type: "undo" }))).toBe(false);
  });

  it("refuses changes and publishing where they cannot go", () => {
    const dirty = run(initialEditorState(flow(1)), zoomTo(2));
    expect(run(dirty, { type: "publish-started" }).phase).toBe("idle");
    const conflict = run(dirty, { type: "save-started" }, { type: "save-failed", conflict: true });
    expect(conflict.phase).toBe("conflict");
    expect(run(conflict, zoomTo(4))).toBe(conflict);
    expect(run(conflict, { type: "undo" })).toBe(conflict);
    const publishing = run(initialEditorState(flow(1)), { type: "publish-started" });
    expect(publishing.phase).toBe("publishing");
    expect(run(publishing, zoomTo(4))).toBe(publishing);
  });

  it("reloading the latest draft discards local changes and the undo history", () => {
    const conflict = run(initialEditorState(flow(1)), zoomTo(2), { type: "save-started" }, { type: "save-failed", conflict: true });
    const reloaded = run(conflict, { type: "reload-started" }, { type: "reloaded", flow: flow(7, 9) });
    expect(reloaded).toMatchObject({ phase: "idle", version: 7, undo: [], redo: [] });
    expect(zoomOf(reloaded)).toBe(9);
    expect(isDirty(reloaded)).toBe(false);
    expect(run(conflict, { type: "reload-started" }, { type: "reload-failed" }).current).toEqual(conflict.current);
  });
});

const addStep = (nodeId: string): EditorAction => ({ type: "edit", change: (current) => withStep(current, nodeId, "r-" + nodeId) });
const view = (positions: Record<string, { x: number; y: number }>, viewport = { x: 0, y: 0, zoom: 1 }): EditorAction => ({
  type: "edit",
  change: (current) => withCanvasView(current, positions, viewport),
});

describe("canvas moves in the editor history", () => {
  const twoSteps = run(initialEditorState(flow(1)), addStep("a"), addStep("b"));

  it("records a drop as one undoable layout change beside the definition's own", () => {
    const dropped = run(twoSteps, view({ a: { x: 96, y: 80 }, b: { x: 400, y: 120 }, stray: { x: 1, y: 1 } }, { x: -30, y: 12, zoom: 0.75 }));
    expect(dropped.current.layout.positions).toEqual({ a: { x: 96, y: 80 }, b: { x: 400, y: 120 } });
    expect(dropped.current.layout.viewport).toEqual({ x: -30, y: 12, zoom: 0.75 });
    expect(dropped.undo).toHaveLength(twoSteps.undo.length + 1);

    const undone = run(dropped, { type: "undo" });
    expect(undone.current).toEqual(twoSteps.current);
    expect(run(undone, { type: "undo" }).current.definition?.nodes.map((node) => node.id)).toEqual(["a"]);
    expect(run(undone, { type: "redo" }).current).toEqual(dropped.current);
  });

  it.each([
    ["a click that moves nothing", { a: { x: 96, y: 80 }, b: { x: 96, y: 272 } }],
    ["a pan ending where it started", {}],
    ["positions only of steps the draft does not have", { gone: { x: 5, y: 5 } }],
  ])("leaves no history entry for %s", (_case, positions) => {
    const after = run(twoSteps, view(positions));
    expect(after).toBe(twoSteps);
    expect(isDirty(after)).toBe(isDirty(twoSteps));
  });

  it("keeps a step id that names a prototype as the step's own position", () => {
    const odd = run(initialEditorState(flow(1)), addStep("__proto__"), view({ ["__proto__"]: { x: 7, y: 9 } }));
    expect(Object.getPrototypeOf(odd.current.layout.positions)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(odd.current.layout.positions, "__proto__")?.value).toEqual({ x: 7, y: 9 });
  });
});
