import { Checkbox } from "@k4471/bw-design-library/react/checkbox";
import { useEffect, useRef, type ReactNode } from "react";

export type TickState = "all" | "some" | "none";

interface TriStateCheckboxProps {
  state: TickState;
  label: ReactNode;
  disabled?: boolean;
  onChange(checked: boolean): void;
}

/** The design library's checkbox, shown indeterminate when only some of what it stands for is ticked. */
export function TriStateCheckbox({ state, label, disabled, onChange }: TriStateCheckboxProps) {
  const holder = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    // Indeterminate is a property of the element only; the library's checkbox has no prop for it.
    const input = holder.current?.querySelector("input");
    if (input) input.indeterminate = state === "some";
  }, [state]);
  return (
    <span ref={holder} className="apps-consent__group-tick">
      <Checkbox checked={state === "all"} disabled={disabled} label={label} onChange={onChange} />
    </span>
  );
}

export function tickState(names: readonly string[], ticked: ReadonlySet<string>): TickState {
  const count = names.filter((name) => ticked.has(name)).length;
  return count === 0 ? "none" : count === names.length ? "all" : "some";
}
