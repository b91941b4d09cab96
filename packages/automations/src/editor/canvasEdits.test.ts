import { describe, expect, it } from "vitest";
import type { Flow } from "../client/flowTypes";
import { withCanvasView } from "./canvasEdits";
import { withStep } from "./draftEdits";
import { editorReducer, initialEditorState, isDirty, type EditorAction, type EditorState } from "./editorState";

const opened: Flow = {
  id: "f",
  name: "Digest",
  latestPublishedRevisionId: null,
  latestPublishedVersion: null,
  enabled: false,
  activeRevisionId: null,
  version: 1,
  draft: {
    version: 1,
    definition: null,
    layout: { schemaVersion: 1, positions: {}, viewport: { x: 0, y: 0, zoom: 1 }, collapsed: [] },
    trigger: { kind: "manual" },
  },
};
const run = (state: EditorState, ...actions: EditorAction[]) => actions.reduce(editorReducer, state);
const addStep = (nodeId: string): EditorAction => ({ type: "edit", change: (current) => withStep(current, nodeId, "r-" + nodeId) });
const view = (positions: Record<string, { x: number; y: number }>, viewport = { x: 0, y: 0, zoom: 1 }): EditorAction => ({
  type: "edit",
  change: (current) => withCanvasView(current, positions, viewport),
});

describe("canvas moves in the editor history", () => {
  const twoSteps = run(initialEditorState(opened), addStep("a"), addStep("b"));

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
    const odd = run(initialEditorState(opened), addStep("__proto__"), view({ ["__proto__"]: { x: 7, y: 9 } }));
    expect(Object.getPrototypeOf(odd.current.layout.positions)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(odd.current.layout.positions, "__proto__")?.value).toEqual({ x: 7, y: 9 });
  });
});
