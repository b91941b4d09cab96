import type { Effect } from "./types";

export const EFFECT_LABELS: Readonly<Record<Effect, string>> = { allow: "Allow", ask: "Ask", deny: "Deny" };
