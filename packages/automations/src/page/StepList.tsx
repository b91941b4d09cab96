import type { AgentRevision, FlowDefinition } from "../client/flowTypes";
import { stepOrder } from "../rules/chain";

export const UNAVAILABLE_DETAIL = "Published agent details could not be loaded. Check access to this agent.";

export interface StepListProps {
  definition: FlowDefinition | null;
  revisionOf: (nodeId: string) => AgentRevision | null;
  selected: string | null;
  onSelect: (nodeId: string) => void;
}

export function stepLabel(revision: AgentRevision | null): string {
  return revision ? `${revision.name} · Published version ${revision.publishedVersion}` : `Agent unavailable · ${UNAVAILABLE_DETAIL}`;
}

export function StepList({ definition, revisionOf, selected, onSelect }: StepListProps) {
  if (definition === null) return <p>Add the first step to this automation.</p>;
  return (
    <ol className="oaut-steps" aria-label="Steps">
      {stepOrder(definition).map((nodeId) => (
        <li key={nodeId}>
          <button type="button" className="oaut-steps__step" aria-pressed={selected === nodeId} onClick={() => onSelect(nodeId)}>
            {stepLabel(revisionOf(nodeId))}
          </button>
        </li>
      ))}
    </ol>
  );
}
