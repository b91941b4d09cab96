import type { Capability, ConnectorRule, Effect, StagedChanges, Tier } from "./types";

/** Capability names contain no ":", so the key is unambiguous whatever the connector id holds. */
export const ruleKey = (connector: string, capability: Capability): string => capability + ":" + connector;

/** Rules by `ruleKey`. */
export type RuleBook = ReadonlyMap<string, Effect>;

export function savedRuleBook(rules: readonly ConnectorRule[]): RuleBook {
  return new Map(rules.map((rule) => [ruleKey(rule.connector, rule.capability), rule.effect]));
}

/** The rules as they will stand once the staged changes are saved. */
export function effectiveRuleBook(rules: readonly ConnectorRule[], staged: StagedChanges): RuleBook {
  const book = new Map(savedRuleBook(rules));
  for (const [key, rule] of staged.rules) {
    if (rule.effect === null) book.delete(key);
    else book.set(key, rule.effect);
  }
  return book;
}

export interface ApplicableRule {
  capability: Capability;
  effect: Effect;
}

/**
 * The rule for exactly the tier, else the connector's "all" rule — except that an "all" allow does not
 * reach unclassified tools, which carry no declaration of what they do.
 */
export function applicableRule(book: RuleBook, connector: string, tier: Tier): ApplicableRule | null {
  const exact = book.get(ruleKey(connector, tier));
  if (exact !== undefined) return { capability: tier, effect: exact };
  const all = book.get(ruleKey(connector, "all"));
  if (all === undefined || (all === "allow" && tier === "unclassified")) return null;
  return { capability: "all", effect: all };
}
