import type { AgentRevision, FlowDefinition } from "../client/flowTypes";
import { walkChain } from "./chain";
import { DEFAULT_MAX_LENGTH, type SchemaField } from "./schemaFields";

/**
 * Whether a source can feed a step input: both text, the source no longer than the input takes,
 * a format on the input equal to the source's, and an enum on the input holding every value of the
 * source's (which must have one).
 */
export function isCompatible(source: SchemaField, input: SchemaField): boolean {
  if (source.type !== "string" || input.type !== "string") return false;
  if ((source.maxLength ?? DEFAULT_MAX_LENGTH) > (input.maxLength ?? DEFAULT_MAX_LENGTH)) return false;
  if (input.format !== undefined && input.format !== source.format) return false;
  if (input.enum === undefined) return true;
  const allowed = input.enum;
  return source.enum !== undefined && source.enum.every((value) => allowed.includes(value));
}

/**
 * The steps before `nodeId` on the chain from `entryNodeId`, or null when earlier outputs cannot be
 * offered: more than 32 steps, an edge other than "next", repeated ids, a branch or merge, a cycle,
 * or a step that is not on that chain.
 */
export function earlierSteps(definition: FlowDefinition, nodeId: string): string[] | null {
  if (definition.nodes.length > 32) return null;
  const chain = walkChain(definition);
  const position = chain ? chain.indexOf(nodeId) : -1;
  return chain && position >= 0 ? chain.slice(0, position) : null;
}

export interface OutputChoice {
  nodeId: string;
  output: string;
  label: string;
}

/**
 * The compatible outputs of earlier steps, labelled "<agent name> · <output>"; labels that would be
 * equal gain " (step <k>)", k counting from the first step.
 */
export function outputChoices(
  definition: FlowDefinition,
  nodeId: string,
  input: SchemaField,
  revisionOf: (nodeId: string) => AgentRevision | null,
): OutputChoice[] {
  const earlier = earlierSteps(definition, nodeId);
  if (!earlier) return [];
  const choices = earlier.flatMap((stepId, index) => {
    const revision = revisionOf(stepId);
    if (!revision) return [];
    return revision.outputs
      .filter((output) => isCompatible(output, input))
      .map((output) => ({ nodeId: stepId, output: output.name, label: `${revision.name} · ${output.name}`, step: index + 1 }));
  });
  const counts = new Map<string, number>();
  for (const choice of choices) counts.set(choice.label, (counts.get(choice.label) ?? 0) + 1);
  return choices.map(({ step, ...choice }) =>
    (counts.get(choice.label) ?? 0) > 1 ? { ...choice, label: `${choice.label} (step ${step})` } : choice,
  );
}
