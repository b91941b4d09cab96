export type NavState = "full" | "rail" | "hidden";

export const NAV_STATE_KEY = "orvia.navState";

const CYCLE: readonly NavState[] = ["full", "rail", "hidden"];

export function readNavState(value: string | null): NavState {
  return CYCLE.includes(value as NavState) ? (value as NavState) : "full";
}

export function nextNavState(state: NavState): NavState {
  return CYCLE[(CYCLE.indexOf(state) + 1) % CYCLE.length] ?? "full";
}
