import type { Binding, FlowDefinition } from "../client/flowTypes";
import { isObject, own } from "../client/readers";
import { walkChain } from "../rules/chain";
import { isPropertyName } from "../rules/schemaFields";
import type { Snapshot } from "./editorState";

export const MAX_FLOW_INPUTS = 50;
export const FIRST_POSITION = { x: 96, y: 80 };
export const STEP_SPACING = 192;

/** A step pinned to `revisionId`: the whole definition when it is the first, else after the last. */
export function withStep(current: Snapshot, nodeId: string, revisionId: string): Snapshot {
  const node = { id: nodeId, kind: "agent" as const, revisionId, inputs: {} };
  const positions = current.layout.positions;
  if (current.definition === null) {
    return {
      ...current,
      definition: { schemaVersion: 1, entryNodeId: nodeId, inputSchema: {}, nodes: [node], edges: [] },
      layout: { ...current.layout, positions: { ...positions, [nodeId]: FIRST_POSITION } },
    };
  }
  const definition = current.definition;
  const last = (walkChain(definition) ?? []).at(-1) ?? definition.entryNodeId;
  const below = positions[last] ?? FIRST_POSITION;
  return {
    ...current,
    definition: { ...definition, nodes: [...definition.nodes, node], edges: [...definition.edges, { from: last, to: nodeId, port: "next" }] },
    layout: { ...current.layout, positions: { ...positions, [nodeId]: { x: below.x, y: below.y + STEP_SPACING } } },
  };
}

export function withBinding(current: Snapshot, nodeId: string, input: string, binding: Binding | null): Snapshot {
  if (current.definition === null) return current;
  const nodes = current.definition.nodes.map((node) => {
    if (node.id !== nodeId) return node;
    const inputs = { ...node.inputs };
    if (binding === null) delete inputs[input];
    else inputs[input] = binding;
    return { ...node, inputs };
  });
  return { ...current, definition: { ...current.definition, nodes } };
}

/** The names of the automation's inputs, in order. */
export function automationInputNames(definition: FlowDefinition | null): string[] {
  const properties = definition && isObject(definition.inputSchema) ? own(definition.inputSchema, "properties") : undefined;
  return isObject(properties) ? Object.keys(properties) : [];
}

/** Why a new automation input name is refused, or null when it may be added. */
export function inputNameProblem(definition: FlowDefinition | null, name: string): string | null {
  const names = automationInputNames(definition);
  if (names.includes(name)) return `An input named ${name} already exists. Choose a different name.`;
  if (name === "__proto__" || name === "constructor" || name === "prototype") return "This input name is reserved. Choose a different name.";
  if (names.length >= MAX_FLOW_INPUTS) return "Automations can have up to 50 inputs.";
  if (!isPropertyName(name)) return "Use a letter first, then letters, numbers or underscores.";
  return null;
}

/** A required text input of up to 3,000 characters; an empty schema becomes an object schema. */
export function withAutomationInput(current: Snapshot, name: string): Snapshot {
  if (current.definition === null || inputNameProblem(current.definition, name) !== null) return current;
  const schema = current.definition.inputSchema;
  const properties = isObject(own(schema, "properties")) ? (own(schema, "properties") as Record<string, unknown>) : {};
  const required = Array.isArray(own(schema, "required")) ? (own(schema, "required") as string[]) : [];
  // Built without a prototype chain to write through, then spread into a plain object for JSON.
  const nextProperties: Record<string, unknown> = Object.assign(Object.create(null), properties);
  Object.defineProperty(nextProperties, name, { value: { type: "string", maxLength: 3000 }, enumerable: true, writable: true, configurable: true });
  return {
    ...current,
    definition: {
      ...current.definition,
      inputSchema: { type: "object", properties: { ...nextProperties }, required: [...required, name], additionalProperties: false },
    },
  };
}
