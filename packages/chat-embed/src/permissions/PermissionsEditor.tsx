import { useMemo, useRef, useState, type ReactNode } from "react";
import type { ApprovalMode } from "../client";
import { CatalogHeader } from "./CatalogHeader";
import { ConnectorGroup } from "./ConnectorGroup";
import type { DecisionLevel } from "./decision";
import { EmptyState } from "./EmptyState";
import { emptyLensText, inLens, lensCapability, type Lens } from "./lenses";
import { LensBar } from "./LensBar";
import { LevelsExplainer } from "./LevelsExplainer";
import { PanelFooter } from "./PanelFooter";
import { effectiveRuleBook, ruleKey } from "./ruleBook";
import {
  choiceValue,
  displayedSetting,
  stageRule,
  stageTools,
  subsumedToolNames,
  toggleRenewal,
  unsavedCount,
} from "./staging";
import { NO_STAGED_CHANGES, type Effect, type StagedChanges, type ToolRow } from "./types";
import type { LoadedSettings } from "./usePermissionSettings";

interface PermissionsEditorProps {
  saved: LoadedSettings;
  staged: StagedChanges;
  onStage(staged: StagedChanges): void;
  mode: ApprovalMode;
  gatewayBaseUrl: string;
  openedAt: number;
  saving: boolean;
  saveFailed: boolean;
  onSave(): void;
}

const matches = (row: ToolRow, query: string) =>
  row.title.toLowerCase().includes(query) || row.name.toLowerCase().includes(query);

/** The loaded catalog: lenses, search, connector groups and the footer that saves what is staged. */
export function PermissionsEditor(props: PermissionsEditorProps) {
  const { saved, staged, onStage, mode } = props;
  const [lens, setLens] = useState<Lens>("all");
  const [search, setSearch] = useState("");
  const [openOverrides, setOpenOverrides] = useState<ReadonlyMap<string, boolean>>(new Map());
  const [explainerOpen, setExplainerOpen] = useState(false);
  const [markedLevel, setMarkedLevel] = useState<DecisionLevel | null>(null);
  const searchField = useRef<HTMLInputElement>(null);

  const book = useMemo(() => effectiveRuleBook(saved.rules, staged), [saved, staged]);
  const subsumed = useMemo(() => subsumedToolNames(saved, staged), [saved, staged]);
  const shown = (row: ToolRow) => displayedSetting(row, staged, subsumed);
  const connectors = useMemo(() => [...new Set(saved.rows.map((row) => row.connector))].sort(), [saved]);

  const query = search.trim().toLowerCase();
  const searching = query !== "";
  const lensRows = saved.rows.filter((row) => inLens(row, lens));
  const matchingRows = searching ? lensRows.filter((row) => matches(row, query)) : lensRows;
  const capability = lensCapability(lens);

  const chooseTool = (row: ToolRow, effect: Effect) =>
    onStage(stageTools(saved, staged, [row.name], choiceValue(shown(row), effect)));
  const chooseRule = (connector: string, choice: Effect | "custom") => {
    const current = book.get(ruleKey(connector, capability)) ?? null;
    onStage(stageRule(saved, staged, connector, capability, choice === "custom" ? null : choiceValue(current, choice)));
  };
  const showLevel = (level: DecisionLevel) => {
    setExplainerOpen(true);
    setMarkedLevel(level);
  };
  const clearSearch = () => {
    setSearch("");
    searchField.current?.focus();
  };

  let body: ReactNode;
  if (saved.rows.length === 0) {
    body = (
      <EmptyState
        title="No tools are connected yet"
        text="There is nothing to set permissions on. Connect a provider and its tools will appear here."
      />
    );
  } else if (lensRows.length === 0) {
    body = <EmptyState title="Nothing in this view" text={emptyLensText(lens, saved.rows.length)} />;
  } else if (matchingRows.length === 0) {
    body = (
      <EmptyState
        title={`No tool matches “${search.trim()}”`}
        text={`The catalog loaded — all ${saved.rows.length} tools are here, and none of their names or identifiers contain it. Your saved settings are untouched.`}
      >
        <button type="button" className="ochat-perm-button" onClick={clearSearch}>
          Clear search
        </button>
      </EmptyState>
    );
  } else {
    body = connectors.map((connector) => {
      const groupLensRows = lensRows.filter((row) => row.connector === connector);
      const visibleRows = matchingRows.filter((row) => row.connector === connector);
      if (searching && visibleRows.length === 0) return null;
      const open = openOverrides.get(connector) ?? searching;
      return (
        <ConnectorGroup
          key={connector}
          connector={connector}
          rows={saved.rows.filter((row) => row.connector === connector)}
          lensRows={groupLensRows}
          visibleRows={visibleRows}
          lens={lens}
          book={book}
          staged={staged}
          shown={shown}
          mode={mode}
          unsaved={unsavedCount(saved, staged, connector)}
          open={open}
          gatewayBaseUrl={props.gatewayBaseUrl}
          openedAt={props.openedAt}
          onToggleOpen={() => setOpenOverrides(new Map(openOverrides).set(connector, !open))}
          onChooseRule={(choice) => chooseRule(connector, choice)}
          onChooseTool={chooseTool}
          onToggleRenewal={(toolName) => onStage(toggleRenewal(staged, toolName))}
          onShowLevel={showLevel}
        />
      );
    });
  }

  return (
    <>
      {/* Choices made while writes run would be wiped by the reload that follows them. */}
      <div className="ochat-perm-body" inert={props.saving}>
        <CatalogHeader toolCount={saved.rows.length} connectorCount={connectors.length} mode={mode} />
        <LevelsExplainer open={explainerOpen} marked={markedLevel} onToggle={() => setExplainerOpen(!explainerOpen)} />
        {saved.rows.length > 0 ? (
          <>
            <LensBar
              tools={saved.rows}
              reportsIrreversible={saved.reportsIrreversible}
              lens={lens}
              onLens={setLens}
              onBulk={(toolNames, effect) => onStage(stageTools(saved, staged, toolNames, effect))}
            />
            <input
              ref={searchField}
              type="search"
              className="ochat-perm-search"
              aria-label="Search tools by name or identifier"
              placeholder="Search tools by name or identifier"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </>
        ) : null}
        <div className="ochat-perm-groups">{body}</div>
      </div>
      {props.saveFailed ? (
        <p role="alert" className="ochat-perm-error">
          Some changes could not be saved. The settings shown are the ones stored.
        </p>
      ) : null}
      <PanelFooter
        unsaved={unsavedCount(saved, staged)}
        saving={props.saving}
        onDiscard={() => onStage(NO_STAGED_CHANGES)}
        onSave={props.onSave}
      />
    </>
  );
}
