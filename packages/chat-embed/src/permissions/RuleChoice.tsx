import { EFFECT_LABELS } from "./effectLabels";
import { EFFECTS, type Effect } from "./types";

export type RuleSelection = Effect | "custom" | null;

interface RuleChoiceProps {
  label: string;
  selected: RuleSelection;
  onChoose(choice: Effect | "custom"): void;
}

const OPTIONS: ReadonlyArray<Effect | "custom"> = [...EFFECTS, "custom"];

/** The connector rule for the lens's capability: Allow, Ask, Deny, or Custom (no rule, tools set one by one). */
export function RuleChoice({ label, selected, onChoose }: RuleChoiceProps) {
  return (
    <div role="radiogroup" aria-label={label} className="ochat-perm-choice ochat-perm-choice--rule">
      {OPTIONS.map((option) => (
        <button
          key={option}
          type="button"
          role="radio"
          aria-checked={option === selected}
          className={"ochat-perm-option ochat-perm-option--" + option}
          onClick={() => onChoose(option)}
        >
          {option === "custom" ? "Custom" : EFFECT_LABELS[option]}
        </button>
      ))}
    </div>
  );
}
