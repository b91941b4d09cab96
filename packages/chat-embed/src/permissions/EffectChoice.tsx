import { EFFECT_LABELS } from "./effectLabels";
import { EFFECTS, type Effect } from "./types";

const HINTS: Readonly<Record<Effect, string>> = {
  allow: "Allow — runs without asking",
  ask: "Ask — always pauses, whatever the conversation is set to",
  deny: "Deny — hidden from Orvia entirely",
};

interface EffectChoiceProps {
  label: string;
  selected: Effect | null;
  /** The effect the tool inherits when it has no setting of its own. */
  inherited: Effect | null;
  onChoose(effect: Effect): void;
}

/** Allow, Ask, Deny as a radio group whose selected option can be chosen again (to inherit). */
export function EffectChoice({ label, selected, inherited, onChoose }: EffectChoiceProps) {
  return (
    <div role="radiogroup" aria-label={label} className="ochat-perm-choice">
      {EFFECTS.map((effect) => {
        const checked = effect === selected;
        const isInherited = selected === null && effect === inherited;
        const classes = ["ochat-perm-option", "ochat-perm-option--" + effect];
        if (isInherited) classes.push("ochat-perm-option--inherited");
        return (
          <button
            key={effect}
            type="button"
            role="radio"
            aria-checked={checked}
            className={classes.join(" ")}
            data-inherited={isInherited ? "true" : undefined}
            title={checked ? `${EFFECT_LABELS[effect]} — click again to go back to inheriting the defaults` : HINTS[effect]}
            onClick={() => onChoose(effect)}
          >
            {EFFECT_LABELS[effect]}
          </button>
        );
      })}
    </div>
  );
}
