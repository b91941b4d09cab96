import type { Joke } from "./jokeBag";

export type NarratorPhase = "idle" | "waiting" | "showing" | "interlude" | "tail";

export interface NarratorState {
  phase: NarratorPhase;
  joke: Joke | null;
  turnStartedAt: number | null;
  jokeStartedAt: number | null;
  phaseStartedAt: number | null;
  endedAt: number | null;
}

export type NarratorEvent =
  | { type: "suppress" }
  | { type: "turn-start"; now: number }
  | { type: "resume"; now: number }
  | { type: "turn-end"; now: number }
  | { type: "tick"; now: number };

export const NARRATOR_TICK_MS = 250;
export const FIRST_JOKE_AFTER_MS = 3000;
export const JOKE_SHOWN_MS = 7000;
export const INTERLUDE_MS = 3000;
export const TAIL_MS = 3000;

export const IDLE_NARRATOR: NarratorState = {
  phase: "idle",
  joke: null,
  turnStartedAt: null,
  jokeStartedAt: null,
  phaseStartedAt: null,
  endedAt: null,
};

const since = (now: number, moment: number | null) => now - (moment ?? now);

function showNextJoke(state: NarratorState, now: number, drawJoke: () => Joke): NarratorState {
  return { ...state, phase: "showing", joke: drawJoke(), jokeStartedAt: now, phaseStartedAt: now };
}

function onTick(state: NarratorState, now: number, drawJoke: () => Joke): NarratorState {
  switch (state.phase) {
    case "waiting":
      return since(now, state.turnStartedAt) >= FIRST_JOKE_AFTER_MS ? showNextJoke(state, now, drawJoke) : state;
    case "showing":
      return since(now, state.jokeStartedAt) >= JOKE_SHOWN_MS
        ? { ...state, phase: "interlude", joke: null, phaseStartedAt: now }
        : state;
    case "interlude":
      return since(now, state.phaseStartedAt) >= INTERLUDE_MS ? showNextJoke(state, now, drawJoke) : state;
    case "tail":
      return since(now, state.endedAt) >= TAIL_MS ? IDLE_NARRATOR : state;
    case "idle":
      return state;
  }
}

/**
 * The narrator's next state. Returns the same object when nothing changes. `drawJoke` is called only
 * when a joke is shown, so call this outside React's render and updater functions.
 */
export function advanceNarrator(state: NarratorState, event: NarratorEvent, drawJoke: () => Joke): NarratorState {
  switch (event.type) {
    case "suppress":
      return state.phase === "idle" ? state : IDLE_NARRATOR;
    case "turn-start":
    case "resume":
      return { ...IDLE_NARRATOR, phase: "waiting", turnStartedAt: event.now, phaseStartedAt: event.now };
    case "turn-end":
      return state.phase === "showing"
        ? { ...state, phase: "tail", endedAt: event.now, phaseStartedAt: event.now }
        : state.phase === "idle"
          ? state
          : IDLE_NARRATOR;
    case "tick":
      return onTick(state, event.now, drawJoke);
  }
}
