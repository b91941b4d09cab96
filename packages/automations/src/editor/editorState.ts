import type { Flow, FlowDefinition, FlowDraft, FlowLayout, FlowTrigger } from "../client/flowTypes";

export const MAX_UNDO = 100;

/** What undo and redo swap, and what a save sends. */
export interface Snapshot {
  definition: FlowDefinition | null;
  layout: FlowLayout;
  trigger: FlowTrigger;
}

export type Phase = "idle" | "saving" | "publishing" | "reloading" | "conflict";

export interface EditorState {
  version: number;
  current: Snapshot;
  /** The copy taken at the last load or save: the draft is dirty when `current` differs from it. */
  saved: Snapshot;
  undo: Snapshot[];
  redo: Snapshot[];
  phase: Phase;
}

export type EditorAction =
  | { type: "edit"; change: (current: Snapshot) => Snapshot }
  | { type: "undo" }
  | { type: "redo" }
  | { type: "save-started" }
  | { type: "saved"; sent: Snapshot; draft: FlowDraft }
  | { type: "save-failed"; conflict: boolean }
  | { type: "publish-started" }
  | { type: "publish-ended"; conflict: boolean }
  | { type: "reload-started" }
  | { type: "reloaded"; flow: Flow }
  | { type: "reload-failed" };

function snapshotOf(draft: FlowDraft): Snapshot {
  return { definition: draft.definition, layout: draft.layout, trigger: draft.trigger };
}

export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export function initialEditorState(flow: Flow): EditorState {
  const snapshot = snapshotOf(flow.draft);
  return { version: flow.draft.version, current: snapshot, saved: snapshot, undo: [], redo: [], phase: "idle" };
}

export function isDirty(state: EditorState): boolean {
  return !sameSnapshot(state.current, state.saved);
}

/** Changes go in while idle or saving (a save keeps edits made meanwhile), never otherwise. */
export function canEdit(state: EditorState): boolean {
  return state.phase === "idle" || state.phase === "saving";
}

export function canUndo(state: EditorState): boolean {
  return canEdit(state) && state.phase !== "saving" && state.undo.length > 0;
}

export function canRedo(state: EditorState): boolean {
  return canEdit(state) && state.phase !== "saving" && state.redo.length > 0;
}

export function editorReducer(state: EditorState, action: EditorAction): EditorState {
  switch (action.type) {
    case "edit": {
      if (!canEdit(state)) return state;
      const next = action.change(state.current);
      if (sameSnapshot(next, state.current)) return state;
      return { ...state, current: next, undo: [...state.undo, state.current].slice(-MAX_UNDO), redo: [] };
    }
    case "undo": {
      if (!canUndo(state)) return state;
      const previous = state.undo[state.undo.length - 1]!;
      return { ...state, current: previous, undo: state.undo.slice(0, -1), redo: [...state.redo, state.current] };
    }
    case "redo": {
      if (!canRedo(state)) return state;
      const next = state.redo[state.redo.length - 1]!;
      return { ...state, current: next, redo: state.redo.slice(0, -1), undo: [...state.undo, state.current].slice(-MAX_UNDO) };
    }
    case "save-started":
      return state.phase === "idle" ? { ...state, phase: "saving" } : state;
    case "saved":
      // What was sent is now the saved copy; anything edited since stays, unsaved, on the new version.
      return { ...state, phase: "idle", version: action.draft.version, saved: action.sent };
    case "save-failed":
      return { ...state, phase: action.conflict ? "conflict" : "idle" };
    case "publish-started":
      return state.phase === "idle" && !isDirty(state) ? { ...state, phase: "publishing" } : state;
    case "publish-ended":
      return { ...state, phase: action.conflict ? "conflict" : "idle" };
    case "reload-started":
      return { ...state, phase: "reloading" };
    case "reloaded":
      // Reloading the latest draft discards local changes and the history with them.
      return initialEditorState(action.flow);
    case "reload-failed":
      return { ...state, phase: "conflict" };
  }
}
