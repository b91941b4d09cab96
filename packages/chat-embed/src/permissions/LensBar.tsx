import { availableLenses, bulkAction, inLens, LENS_LABELS, lensExplanation, type Lens } from "./lenses";
import type { Effect, Tool } from "./types";

interface LensBarProps {
  tools: readonly Tool[];
  reportsIrreversible: boolean;
  lens: Lens;
  onLens(lens: Lens): void;
  onBulk(toolNames: readonly string[], effect: Effect): void;
}

/** The capability chips with their counts, what the chosen lens means, and its bulk action. */
export function LensBar({ tools, reportsIrreversible, lens, onLens, onBulk }: LensBarProps) {
  const bulk = bulkAction(lens, tools);
  return (
    <div className="ochat-perm-lenses">
      <div role="group" aria-label="Filter by capability" className="ochat-perm-chips">
        {availableLenses(reportsIrreversible).map((option) => (
          <button
            key={option}
            type="button"
            className="ochat-perm-chip"
            aria-pressed={option === lens}
            onClick={() => onLens(option)}
          >
            {LENS_LABELS[option]}{" "}
            <span className="ochat-perm-chip-count">{tools.filter((tool) => inLens(tool, option)).length}</span>
          </button>
        ))}
      </div>
      <p className="ochat-perm-muted">{lensExplanation(lens, tools, reportsIrreversible)}</p>
      {bulk ? (
        <button type="button" className="ochat-perm-button" onClick={() => onBulk(bulk.toolNames, bulk.effect)}>
          {bulk.label}
        </button>
      ) : null}
    </div>
  );
}
