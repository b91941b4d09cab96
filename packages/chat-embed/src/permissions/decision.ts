import type { ApprovalMode } from "../client";
import { connectorDisplayName } from "./connectors";
import { applicableRule, type RuleBook } from "./ruleBook";
import type { Capability, Effect, Tier, ToolRow } from "./types";

export type DecisionLevel = 1 | 2 | 3 | 4;

export interface Decision {
  level: DecisionLevel;
  effect: Effect;
  why: string;
  detail: string;
}

export const CAPABILITY_LABELS: Readonly<Record<Capability, string>> = {
  all: "all tools",
  read: "reads",
  write: "writes",
  unclassified: "unclassified",
};

const MODE_EFFECT_DETAILS: Readonly<Record<Effect, string>> = {
  allow: "runs without asking",
  ask: "asks first",
  deny: "hidden from the model",
};

/** What the conversation's approval mode does with a tool nothing else decides. */
export function modeDefault(mode: ApprovalMode, tier: Tier): Effect {
  if (mode === "all") return "allow";
  if (mode === "reads" && tier === "read") return "allow";
  return "ask";
}

/**
 * Which rule decides a tool, first match wins. `ownSetting` is the tool's setting as shown (staged or
 * saved); `book` holds the rules as shown.
 */
export function decide(row: ToolRow, ownSetting: Effect | null, book: RuleBook, mode: ApprovalMode): Decision {
  if (ownSetting !== null) {
    const timeLimited = ownSetting === "allow" && row.setting === "allow" && row.expiresAt !== null;
    let detail = "your tool setting wins";
    if (ownSetting === "deny") detail = "your tool setting wins · hidden from the model, still listed here";
    else if (timeLimited) detail = "a time-limited grant, because this tool is irreversible";
    return { level: 1, effect: ownSetting, why: "you set this · " + ownSetting, detail };
  }
  const rule = applicableRule(book, row.connector, row.tier);
  if (row.irreversible && rule?.effect !== "deny") {
    return {
      level: 2,
      effect: "ask",
      why: "always asks · irreversible",
      detail: "the floor. A connector rule cannot lift it.",
    };
  }
  if (rule) {
    return {
      level: 3,
      effect: rule.effect,
      why: `following ${connectorDisplayName(row.connector)} · ${CAPABILITY_LABELS[rule.capability]} → ${rule.effect}`,
      detail: "a connector rule",
    };
  }
  const effect = modeDefault(mode, row.tier);
  return {
    level: 4,
    effect,
    why: "following the conversation mode",
    detail: MODE_EFFECT_DETAILS[effect] + " · no connector rule set",
  };
}
