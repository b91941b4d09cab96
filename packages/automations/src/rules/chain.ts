import type { FlowDefinition } from "../client/flowTypes";

export const MAX_CHAIN_STEPS = 31;

/**
 * The steps from `entryNodeId` along "next" edges, or null when the edges cannot form a line:
 * another port, repeated step ids, a branch, a merge or a cycle. Steps off the line are left out.
 */
export function walkChain(definition: FlowDefinition): string[] | null {
  const { nodes, edges } = definition;
  if (edges.some((edge) => edge.port !== "next")) return null;
  const ids = new Set(nodes.map((node) => node.id));
  if (ids.size !== nodes.length) return null;
  const next = new Map<string, string>();
  const incoming = new Set<string>();
  for (const edge of edges) {
    if (next.has(edge.from) || incoming.has(edge.to)) return null;
    next.set(edge.from, edge.to);
    incoming.add(edge.to);
  }
  const chain: string[] = [];
  for (let step: string | undefined = definition.entryNodeId; step !== undefined; step = next.get(step)) {
    if (chain.includes(step) || !ids.has(step)) return null;
    chain.push(step);
  }
  return chain;
}

/** 1 to 31 agent steps, one edge fewer, and the line from the entry visits every step once. */
export function isLinearChain(definition: FlowDefinition): boolean {
  const { nodes, edges } = definition;
  if (nodes.length < 1 || nodes.length > MAX_CHAIN_STEPS || edges.length !== nodes.length - 1) return false;
  if (!nodes.every((node) => node.kind === "agent")) return false;
  return walkChain(definition)?.length === nodes.length;
}

/** The steps in list order: the line from the entry first, then any the line does not reach. */
export function stepOrder(definition: FlowDefinition): string[] {
  const chain = walkChain(definition) ?? [];
  return [...chain, ...definition.nodes.map((node) => node.id).filter((id) => !chain.includes(id))];
}
