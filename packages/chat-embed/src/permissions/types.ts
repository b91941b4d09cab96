export const EFFECTS = ["allow", "ask", "deny"] as const;
export type Effect = (typeof EFFECTS)[number];

export const TIERS = ["read", "write", "unclassified"] as const;
export type Tier = (typeof TIERS)[number];

/** What a connector rule covers: one tier, or everything the connector exposes. */
export type Capability = "all" | Tier;
export const CAPABILITIES: readonly Capability[] = ["all", ...TIERS];

export interface Tool {
  name: string;
  title: string;
  description: string | null;
  tier: Tier;
  destructive: boolean;
  irreversible: boolean;
  connector: string;
}

export interface ToolPermission {
  toolName: string;
  effect: Effect;
  expiresAt: string | null;
}

export interface ConnectorRule {
  connector: string;
  capability: Capability;
  effect: Effect;
}

/** A tool with the user's saved setting on it. */
export interface ToolRow extends Tool {
  setting: Effect | null;
  expiresAt: string | null;
}

/** What the gateway holds, as last read. */
export interface SavedSettings {
  rows: readonly ToolRow[];
  rules: readonly ConnectorRule[];
}

export interface StagedRule {
  connector: string;
  capability: Capability;
  /** null removes the rule. */
  effect: Effect | null;
}

export interface StagedChanges {
  /** Tool name → effect; null clears the user's own setting. */
  tools: ReadonlyMap<string, Effect | null>;
  /** Keyed by `ruleKey`. */
  rules: ReadonlyMap<string, StagedRule>;
  /** Tools whose time-limited allow is written again. */
  renewals: ReadonlySet<string>;
}

export const NO_STAGED_CHANGES: StagedChanges = { tools: new Map(), rules: new Map(), renewals: new Set() };
