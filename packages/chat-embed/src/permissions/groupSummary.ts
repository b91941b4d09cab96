import type { ApprovalMode } from "../client";
import { applicableRule, ruleKey, type RuleBook } from "./ruleBook";
import { coversTier } from "./staging";
import { TIERS, type Capability, type Effect, type Tier, type ToolRow } from "./types";

/** How the summaries name the conversation modes. */
export const SUMMARY_MODE_PHRASES: Readonly<Record<ApprovalMode, string>> = {
  all: "never ask",
  reads: "auto-approve reads",
  ask: "ask every time",
};

const TIER_NOUNS: Readonly<Record<Tier, string>> = {
  read: "reads",
  write: "writes",
  unclassified: "unclassified tools",
};

const MIXED_EFFECTS: Readonly<Record<Effect, string>> = {
  allow: "run without asking",
  deny: "hidden from the model",
  ask: "pause for your OK",
};

const AGREED_EFFECTS: Readonly<Record<Effect, string>> = {
  allow: "Runs without asking",
  deny: "Hidden from the model",
  ask: "Pauses for your OK",
};

export interface GroupSummaryInput {
  connector: string;
  /** Every tool of the connector. */
  rows: readonly ToolRow[];
  capability: Capability;
  /** The rules as shown (staged over saved). */
  book: RuleBook;
  ownSetting(row: ToolRow): Effect | null;
  mode: ApprovalMode;
}

/** One line saying what the connector's rules do to the tools the lens covers. */
export function groupSummary({ connector, rows, capability, book, ownSetting, mode }: GroupSummaryInput): string {
  const covered = rows.filter((row) => coversTier(capability, row.tier));
  const setIndividually = covered.filter((row) => ownSetting(row) !== null).length;
  const suffix = setIndividually > 0 ? ` · ${setIndividually} of ${covered.length} set individually` : "";
  const tiers = TIERS.filter((tier) => covered.some((row) => row.tier === tier));
  const effects = tiers.map((tier) => applicableRule(book, connector, tier)?.effect ?? null);
  const first = effects[0] ?? null;

  if (effects.some((effect) => effect !== first)) {
    const parts = tiers.flatMap((tier, index) => {
      const effect = effects[index];
      return effect ? [`${TIER_NOUNS[tier]} ${MIXED_EFFECTS[effect]}`] : [];
    });
    if (effects.includes(null)) parts.push(`the rest follow the conversation mode (${SUMMARY_MODE_PHRASES[mode]})`);
    return "Mixed · " + parts.join(", ") + suffix;
  }
  if (first === null) {
    return setIndividually === 0
      ? `No rule · every tool follows the conversation mode (${SUMMARY_MODE_PHRASES[mode]})`
      : "Custom" + suffix;
  }
  const scope = book.has(ruleKey(connector, capability)) ? "" : " (set at another scope)";
  return AGREED_EFFECTS[first] + scope + suffix;
}
