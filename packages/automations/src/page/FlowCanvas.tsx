import {
  Handle,
  Position,
  ReactFlow,
  applyNodeChanges,
  type Edge,
  type Node,
  type NodeChange,
  type NodeProps,
  type ReactFlowInstance,
} from "@xyflow/react";
import flowCss from "@xyflow/react/dist/style.css?inline";
import { useEffect, useMemo, useState } from "react";
import type { AgentRevision, FlowDefinition, FlowLayout } from "../client/flowTypes";
import { FIRST_POSITION, STEP_SPACING } from "../editor/draftEdits";
import type { Viewport } from "../editor/canvasEdits";
import { stepOrder } from "../rules/chain";
import { injectStyle } from "./styles";
import { UNAVAILABLE_DETAIL } from "./StepList";

export interface FlowCanvasProps {
  definition: FlowDefinition;
  layout: FlowLayout;
  revisionOf: (nodeId: string) => AgentRevision | null;
  selected: string | null;
  disabled: boolean;
  onSelect: (nodeId: string) => void;
  /** A node dropped or moved with the arrow keys, or a pan or zoom ended: every step's position and the viewport as they now stand. */
  onView: (positions: Record<string, { x: number; y: number }>, viewport: Viewport) => void;
}

type StepNode = Node<{ name: string; detail: string }, "step">;

function StepNodeView({ data }: NodeProps<StepNode>) {
  return (
    <div className="oaut-canvas__node">
      <Handle type="target" position={Position.Top} isConnectable={false} />
      <strong>{data.name}</strong>
      <span>{data.detail}</span>
      <Handle type="source" id="next" position={Position.Bottom} isConnectable={false} />
    </div>
  );
}

const NODE_TYPES = { step: StepNodeView };

function stepNodes(props: FlowCanvasProps): StepNode[] {
  return stepOrder(props.definition).map((nodeId, index) => {
    const revision = props.revisionOf(nodeId);
    return {
      id: nodeId,
      type: "step",
      position: props.layout.positions[nodeId] ?? { x: FIRST_POSITION.x, y: FIRST_POSITION.y + index * STEP_SPACING },
      selected: props.selected === nodeId,
      data: revision
        ? { name: revision.name, detail: `Published version ${revision.publishedVersion}` }
        : { name: "Agent unavailable", detail: UNAVAILABLE_DETAIL },
    };
  });
}

function positionsOf(nodes: StepNode[]): Record<string, { x: number; y: number }> {
  return Object.fromEntries(nodes.map((node) => [node.id, node.position]));
}

/** The steps as nodes on a pannable, zoomable canvas; the draft's layout is the source of truth. */
export function FlowCanvas(props: FlowCanvasProps) {
  const { definition, layout, revisionOf, selected, disabled, onSelect, onView } = props;
  useEffect(() => injectStyle("orvia-automations-canvas-styles", flowCss), []);
  // Drags move local copies; the drop hands them to the draft, whose layout then redraws them here.
  const [nodes, setNodes] = useState(() => stepNodes(props));
  const [flow, setFlow] = useState<ReactFlowInstance<StepNode> | null>(null);
  useEffect(() => setNodes(stepNodes(props)), [definition, layout.positions, revisionOf, selected]);
  const edges = useMemo<Edge[]>(
    () =>
      definition.edges.map((edge) => ({
        id: JSON.stringify([edge.from, edge.port, edge.to]),
        source: edge.from,
        sourceHandle: edge.port,
        target: edge.to,
      })),
    [definition.edges],
  );

  return (
    <section className="oaut-canvas" aria-label="Automation canvas">
      <ReactFlow<StepNode>
        nodes={nodes}
        edges={edges}
        nodeTypes={NODE_TYPES}
        defaultViewport={layout.viewport}
        onNodesChange={(changes: NodeChange<StepNode>[]) => {
          const next = applyNodeChanges(changes, nodes);
          setNodes(next);
          // A position that is no longer dragging is a drop, or a move with the arrow keys.
          const placed = changes.some((change) => change.type === "position" && change.dragging === false && change.position);
          if (placed && flow) onView(positionsOf(next), flow.getViewport());
        }}
        onNodeClick={(_event, node) => onSelect(node.id)}
        onInit={setFlow}
        onMoveEnd={(event, viewport) => {
          // Only a pan or zoom by the user: a redraw that sets the viewport is not a change.
          if (event) onView(positionsOf(nodes), viewport);
        }}
        nodesDraggable={!disabled}
        nodesConnectable={false}
        nodesFocusable
        elementsSelectable
        deleteKeyCode={null}
        proOptions={{ hideAttribution: true }}
      />
    </section>
  );
}
