import { useId, type ReactNode } from "react";
import type { ApprovalMode } from "../client";
import { ConnectorMark } from "@orvia-studio/connector-marks";
import { connectorDisplayName } from "./connectors";
import { decide, type DecisionLevel } from "./decision";
import { groupSummary } from "./groupSummary";
import { lensCapability, lensNoun, type Lens } from "./lenses";
import { ruleKey, type RuleBook } from "./ruleBook";
import { RuleChoice, type RuleSelection } from "./RuleChoice";
import { coversTier } from "./staging";
import { ToolPermissionRow } from "./ToolPermissionRow";
import type { Effect, StagedChanges, ToolRow } from "./types";

interface ConnectorGroupProps {
  connector: string;
  /** Every tool of the connector. */
  rows: readonly ToolRow[];
  /** The connector's tools in the lens. */
  lensRows: readonly ToolRow[];
  /** The lens rows that match the search, listed when the group is open. */
  visibleRows: readonly ToolRow[];
  lens: Lens;
  book: RuleBook;
  staged: StagedChanges;
  shown(row: ToolRow): Effect | null;
  mode: ApprovalMode;
  unsaved: number;
  open: boolean;
  gatewayBaseUrl: string;
  openedAt: number;
  onToggleOpen(): void;
  onChooseRule(choice: Effect | "custom"): void;
  onChooseTool(row: ToolRow, effect: Effect): void;
  onToggleRenewal(toolName: string): void;
  onShowLevel(level: DecisionLevel): void;
}

function expiryNote(rows: readonly ToolRow[]): string | null {
  const expiring = rows.filter((row) => row.setting === "allow" && row.expiresAt !== null);
  if (expiring.length === 0) return null;
  return expiring.length === 1 ? `${expiring[0]!.title} grant expiring` : `${expiring.length} grants expiring`;
}

function clearsNote(beneath: readonly ToolRow[]): string {
  const names = beneath.length <= 3 ? ": " + beneath.map((row) => row.title).join(", ") : "";
  return `Setting a rule here also clears ${beneath.length} individual settings beneath it${names}.`;
}

export function ConnectorGroup(props: ConnectorGroupProps) {
  const { connector, rows, lensRows, lens, book, shown, mode } = props;
  const rowsId = useId();
  const name = connectorDisplayName(connector);
  const capability = lensCapability(lens);
  const exactRule = book.get(ruleKey(connector, capability)) ?? null;
  const beneath = rows.filter((row) => coversTier(capability, row.tier) && shown(row) !== null);
  const selected: RuleSelection = exactRule ?? (beneath.length > 0 ? "custom" : null);
  const expiring = expiryNote(lensRows);

  let rule: ReactNode;
  if (lensRows.length === 0) {
    rule = (
      <>
        <p className="ochat-perm-muted">{`${name} exposes no ${lensNoun(lens, 2)} — nothing set here reaches it`}</p>
        <p className="ochat-perm-muted">No rule to set</p>
      </>
    );
  } else if (lens === "irreversible") {
    rule = <p className="ochat-perm-muted">Ask is the floor — allow individual tools only</p>;
  } else {
    rule = (
      <>
        <RuleChoice label={`Rule for ${name} · ${lensNoun(lens, 2)}`} selected={selected} onChoose={props.onChooseRule} />
        {beneath.length > 0 ? <p className="ochat-perm-muted">{clearsNote(beneath)}</p> : null}
      </>
    );
  }

  return (
    <section className="ochat-perm-group" aria-label={name}>
      <button
        type="button"
        className="ochat-perm-group-head"
        aria-expanded={props.open}
        aria-controls={props.open ? rowsId : undefined}
        onClick={props.onToggleOpen}
      >
        <ConnectorMark connector={connector} gatewayBaseUrl={props.gatewayBaseUrl} className="ochat-perm-mark" />
        <span className="ochat-perm-group-name">{name}</span>
        <span className="ochat-perm-muted">{`${lensRows.length} ${lensNoun(lens, lensRows.length)}`}</span>
        {expiring !== null ? <span className="ochat-perm-note">{expiring}</span> : null}
        {props.unsaved > 0 ? <span className="ochat-perm-badge ochat-perm-badge--unsaved">{`${props.unsaved} unsaved`}</span> : null}
      </button>
      {lensRows.length > 0 ? (
        <p className="ochat-perm-summary">{groupSummary({ connector, rows, capability, book, ownSetting: shown, mode })}</p>
      ) : null}
      {rule}
      {props.open ? (
        <ul id={rowsId} className="ochat-perm-tools">
          {props.visibleRows.map((row) => {
            const setting = shown(row);
            return (
              <ToolPermissionRow
                key={row.name}
                row={row}
                shown={setting}
                decision={decide(row, setting, book, mode)}
                unsaved={props.staged.tools.has(row.name) || props.staged.renewals.has(row.name)}
                renewing={props.staged.renewals.has(row.name)}
                openedAt={props.openedAt}
                onChoose={(effect) => props.onChooseTool(row, effect)}
                onToggleRenewal={() => props.onToggleRenewal(row.name)}
                onShowLevel={props.onShowLevel}
              />
            );
          })}
        </ul>
      ) : null}
    </section>
  );
}
