import { useId, useState } from "react";
import type { Decision, DecisionLevel } from "./decision";
import { EffectChoice } from "./EffectChoice";
import { expiryText } from "./expiry";
import type { Effect, ToolRow } from "./types";

interface ToolPermissionRowProps {
  row: ToolRow;
  /** The tool's own setting as shown: staged, else saved unless a staged rule clears it. */
  shown: Effect | null;
  decision: Decision;
  unsaved: boolean;
  renewing: boolean;
  openedAt: number;
  onChoose(effect: Effect): void;
  onToggleRenewal(): void;
  onShowLevel(level: DecisionLevel): void;
}

function badgeOf(row: ToolRow): string | null {
  if (row.irreversible) return "Irreversible";
  if (row.destructive) return "Destructive";
  return row.tier === "unclassified" ? "Unclassified" : null;
}

export function ToolPermissionRow(props: ToolPermissionRowProps) {
  const { row, shown, decision, unsaved, renewing, openedAt } = props;
  const [describing, setDescribing] = useState(false);
  const descriptionId = useId();
  const badge = badgeOf(row);
  // Only a saved allow has an expiry; a staged one gets its own when written.
  const expiresAt = shown === "allow" && row.setting === "allow" ? row.expiresAt : null;

  return (
    <li className="ochat-perm-tool">
      <div className="ochat-perm-tool-head">
        {row.description !== null ? (
          <button
            type="button"
            className="ochat-perm-info"
            aria-label={`Model-facing description for ${row.title}`}
            aria-expanded={describing}
            aria-controls={describing ? descriptionId : undefined}
            onClick={() => setDescribing((open) => !open)}
          >
            i
          </button>
        ) : null}
        <span className="ochat-perm-tool-title">{row.title}</span>
        {badge !== null ? <span className={"ochat-perm-badge ochat-perm-badge--" + badge.toLowerCase()}>{badge}</span> : null}
        {unsaved ? <span className="ochat-perm-badge ochat-perm-badge--unsaved">Unsaved</span> : null}
      </div>
      <code className="ochat-perm-tool-name">{row.name}</code>
      {describing && row.description !== null ? (
        <p id={descriptionId} className="ochat-perm-tool-description">
          {row.description}
        </p>
      ) : null}
      {expiresAt !== null ? (
        <div className="ochat-perm-expiry">
          <span>{expiryText(expiresAt, openedAt)}</span>
          <button
            type="button"
            className="ochat-perm-renew"
            aria-pressed={renewing}
            title="Write this grant again, which restarts its 30-day clock"
            onClick={props.onToggleRenewal}
          >
            {renewing ? "Renewing on save" : "Renew"}
          </button>
        </div>
      ) : null}
      <div className="ochat-perm-why">
        <span>{decision.why}</span>
        <span className="ochat-perm-detail">
          <button type="button" className="ochat-perm-link" onClick={() => props.onShowLevel(decision.level)}>
            level {decision.level}
          </button>
          {" · " + decision.detail}
        </span>
      </div>
      <EffectChoice
        label={`Permission for ${row.title}`}
        selected={shown}
        inherited={decision.effect}
        onChoose={props.onChoose}
      />
    </li>
  );
}
