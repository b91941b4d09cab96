import { Checkbox } from "@k4471/bw-design-library/react/checkbox";
import { useState } from "react";
import type { CapabilityRow } from "./capabilities";
import { UNVERIFIED_NOTE, type CapabilityGroup } from "./groups";
import { tickState, TriStateCheckbox } from "./TriStateCheckbox";

interface CapabilityGroupViewProps {
  group: CapabilityGroup;
  ticked: ReadonlySet<string>;
  /** The toggle's text for the group's current state. */
  toggleText(expanded: boolean): string;
  /** The consent sheet explains each group; the permissions sheet lists rows only. */
  explained: boolean;
  disabled?: boolean;
  onTick(names: readonly string[], checked: boolean): void;
}

const ROW_BADGE: Partial<Record<CapabilityRow["capabilityClass"], string>> = { write: "Can write", unknown: "Not verified" };

function RowView({ row, checked, disabled, onTick }: { row: CapabilityRow; checked: boolean; disabled?: boolean; onTick(checked: boolean): void }) {
  const badge = ROW_BADGE[row.capabilityClass];
  return (
    <li className="apps-consent__row" data-capability={row.name}>
      <Checkbox
        checked={checked}
        disabled={disabled}
        onChange={onTick}
        label={
          <>
            <span className="apps-consent__label">{row.label}</span>
            {row.detail ? <span className="apps-consent__detail">{row.detail}</span> : null}
            <code className="apps-consent__name">{row.name}</code>
          </>
        }
      />
      {badge ? <span className="apps-chip apps-consent__badge">{badge}</span> : null}
      {row.capabilityClass === "unknown" ? <p className="apps-hint apps-consent__unverified">{UNVERIFIED_NOTE}</p> : null}
    </li>
  );
}

/** One system's capabilities: a checkbox for all of them, what they can do, and a row each. */
export function CapabilityGroupView({ group, ticked, toggleText, explained, disabled, onTick }: CapabilityGroupViewProps) {
  const [expanded, setExpanded] = useState(true);
  const names = group.rows.map((row) => row.name);
  return (
    <div className="apps-consent__group" data-system={group.system}>
      <div className="apps-consent__group-head">
        <TriStateCheckbox
          state={tickState(names, ticked)}
          disabled={disabled}
          label={<strong>{group.system}</strong>}
          onChange={(checked) => onTick(names, checked)}
        />
        {explained && group.badge ? <span className="apps-chip apps-consent__badge">{group.badge}</span> : null}
        <button type="button" className="apps-consent__toggle" aria-expanded={expanded} onClick={() => setExpanded(!expanded)}>
          {toggleText(expanded)}
        </button>
      </div>
      {expanded ? (
        <>
          {explained ? <p className="apps-consent__sentence">{group.sentence}</p> : null}
          {explained && group.countLine ? <p className="apps-hint">{group.countLine}</p> : null}
          <ul className="apps-consent__rows">
            {group.rows.map((row) => (
              <RowView key={row.name} row={row} checked={ticked.has(row.name)} disabled={disabled} onTick={(checked) => onTick([row.name], checked)} />
            ))}
          </ul>
        </>
      ) : null}
    </div>
  );
}
