import type { FlowLayout } from "../client/flowTypes";
import type { Snapshot } from "./editorState";

export type Position = FlowLayout["positions"][string];
export type Viewport = FlowLayout["viewport"];

/**
 * The layout after a node drop or the end of a pan or zoom: the canvas's positions for the draft's own
 * steps (anything else the canvas reports is left out) and its viewport. A move that changes nothing
 * gives an equal snapshot, which the editor does not record.
 */
export function withCanvasView(current: Snapshot, positions: Record<string, Position>, viewport: Viewport): Snapshot {
  const steps = new Set(current.definition?.nodes.map((node) => node.id) ?? []);
  const accepted = Object.entries(positions)
    .filter(([nodeId]) => steps.has(nodeId))
    .map(([nodeId, position]) => [nodeId, { x: position.x, y: position.y }] as const);
  // fromEntries defines own properties, so no step id can reach a prototype.
  const moved = Object.fromEntries([...Object.entries(current.layout.positions), ...accepted]);
  return { ...current, layout: { ...current.layout, positions: moved, viewport: { x: viewport.x, y: viewport.y, zoom: viewport.zoom } } };
}
