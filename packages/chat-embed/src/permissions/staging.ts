import { ruleKey, savedRuleBook } from "./ruleBook";
import type { Capability, Effect, SavedSettings, StagedChanges, StagedRule, Tier, ToolRow } from "./types";

export const coversTier = (capability: Capability, tier: Tier): boolean => capability === "all" || capability === tier;

/** Staged rules whose effect differs from the saved one (a missing rule counting as null). */
export function changedRules(saved: SavedSettings, staged: StagedChanges): StagedRule[] {
  const book = savedRuleBook(saved.rules);
  return [...staged.rules.entries()]
    .filter(([key, rule]) => (book.get(key) ?? null) !== rule.effect)
    .map(([, rule]) => rule);
}

/** Tools with a saved setting that writing or removing this rule clears on the gateway. */
export function settingsBeneath(rows: readonly ToolRow[], connector: string, capability: Capability): ToolRow[] {
  return rows.filter(
    (row) => row.connector === connector && row.setting !== null && coversTier(capability, row.tier),
  );
}

export function subsumedToolNames(saved: SavedSettings, staged: StagedChanges): Set<string> {
  const names = new Set<string>();
  for (const rule of changedRules(saved, staged)) {
    for (const row of settingsBeneath(saved.rows, rule.connector, rule.capability)) names.add(row.name);
  }
  return names;
}

/** The staged value, else nothing when a staged rule will clear it, else the saved setting. */
export function displayedSetting(row: ToolRow, staged: StagedChanges, subsumed: ReadonlySet<string>): Effect | null {
  if (staged.tools.has(row.name)) return staged.tools.get(row.name) ?? null;
  return subsumed.has(row.name) ? null : row.setting;
}

/** Choosing the option already shown goes back to inheriting. */
export const choiceValue = (shown: Effect | null, chosen: Effect): Effect | null => (chosen === shown ? null : chosen);

/**
 * Drops staged tool values that would write nothing: equal to the saved setting, not cleared by a
 * staged rule and with no staged rule on their connector (a rule write may clear them on the gateway,
 * so there the value is written again).
 */
function withoutNoOps(saved: SavedSettings, staged: StagedChanges): StagedChanges {
  const subsumed = subsumedToolNames(saved, staged);
  const ruledConnectors = new Set(changedRules(saved, staged).map((rule) => rule.connector));
  const tools = new Map(staged.tools);
  for (const row of saved.rows) {
    const value = tools.get(row.name);
    if (value === undefined || value !== row.setting) continue;
    if (!subsumed.has(row.name) && !ruledConnectors.has(row.connector)) tools.delete(row.name);
  }
  return { ...staged, tools };
}

export function stageTools(
  saved: SavedSettings,
  staged: StagedChanges,
  toolNames: readonly string[],
  value: Effect | null,
): StagedChanges {
  const tools = new Map(staged.tools);
  for (const name of toolNames) tools.set(name, value);
  return withoutNoOps(saved, { ...staged, tools });
}

/** A rule choice equal to the saved rule's effect is unstaged. */
export function stageRule(
  saved: SavedSettings,
  staged: StagedChanges,
  connector: string,
  capability: Capability,
  effect: Effect | null,
): StagedChanges {
  const key = ruleKey(connector, capability);
  const rules = new Map(staged.rules);
  if ((savedRuleBook(saved.rules).get(key) ?? null) === effect) rules.delete(key);
  else rules.set(key, { connector, capability, effect });
  return withoutNoOps(saved, { ...staged, rules });
}

export function toggleRenewal(staged: StagedChanges, toolName: string): StagedChanges {
  const renewals = new Set(staged.renewals);
  if (!renewals.delete(toolName)) renewals.add(toolName);
  return { ...staged, renewals };
}

/** A renewal counts only where it writes: the tool is saved as allow and nothing else touches it. */
function renews(row: ToolRow, staged: StagedChanges, subsumed: ReadonlySet<string>): boolean {
  return (
    staged.renewals.has(row.name) && row.setting === "allow" && !staged.tools.has(row.name) && !subsumed.has(row.name)
  );
}

/** Changes that saving would make, across everything or within one connector. */
export function unsavedCount(saved: SavedSettings, staged: StagedChanges, connector?: string): number {
  const subsumed = subsumedToolNames(saved, staged);
  let count = 0;
  for (const row of saved.rows) {
    if (connector !== undefined && row.connector !== connector) continue;
    if (staged.tools.has(row.name)) {
      if (staged.tools.get(row.name) !== row.setting) count += 1;
    } else if (subsumed.has(row.name) || renews(row, staged, subsumed)) {
      count += 1;
    }
  }
  const rules = changedRules(saved, staged).filter((rule) => connector === undefined || rule.connector === connector);
  return count + rules.length;
}

export type SaveStep =
  | { kind: "set-tool"; toolName: string; effect: Effect }
  | { kind: "clear-tool"; toolName: string }
  | { kind: "set-rule"; connector: string; capability: Capability; effect: Effect; subsumed: string[] }
  | { kind: "clear-rule"; connector: string; capability: Capability; subsumed: string[] };

/**
 * The writes that make the gateway match the staged changes, in the order they must run: renewals,
 * then rules (each clears the settings beneath it), then the tool settings that must stand after them.
 */
export function savePlan(saved: SavedSettings, staged: StagedChanges): SaveStep[] {
  const subsumed = subsumedToolNames(saved, staged);
  const rules = changedRules(saved, staged);
  const ruledConnectors = new Set(rules.map((rule) => rule.connector));
  const steps: SaveStep[] = [];

  for (const row of saved.rows) {
    if (renews(row, staged, subsumed)) steps.push({ kind: "set-tool", toolName: row.name, effect: "allow" });
  }
  for (const rule of rules) {
    const beneath = settingsBeneath(saved.rows, rule.connector, rule.capability).map((row) => row.name);
    steps.push(
      rule.effect === null
        ? { kind: "clear-rule", connector: rule.connector, capability: rule.capability, subsumed: beneath }
        : { kind: "set-rule", connector: rule.connector, capability: rule.capability, effect: rule.effect, subsumed: beneath },
    );
  }
  for (const row of saved.rows) {
    if (!staged.tools.has(row.name)) continue;
    const value = staged.tools.get(row.name) ?? null;
    const isSubsumed = subsumed.has(row.name);
    const unchanged = value === row.setting && !isSubsumed && !ruledConnectors.has(row.connector);
    if (unchanged || (value === null && isSubsumed)) continue;
    steps.push(value === null ? { kind: "clear-tool", toolName: row.name } : { kind: "set-tool", toolName: row.name, effect: value });
  }
  return steps;
}
