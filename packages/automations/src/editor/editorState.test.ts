import { describe, expect, it } from "vitest";
import type { Flow, FlowDraft } from "../client/flowTypes";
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
