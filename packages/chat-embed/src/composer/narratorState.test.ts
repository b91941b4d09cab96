import { describe, expect, it } from "vitest";
import type { Joke } from "./jokeBag";
import { advanceNarrator, IDLE_NARRATOR, NARRATOR_TICK_MS, type NarratorEvent, type NarratorState } from "./narratorState";

function jokeSource() {
  let drawn = 0;
  return {
    draw: (): Joke => ({ setup: `setup ${++drawn}`, punchline: `punchline ${drawn}` }),
    count: () => drawn,
  };
}

/** Ticks every 250 ms from `from` (exclusive) to `to` (inclusive), as the component does. */
function tickUntil(state: NarratorState, from: number, to: number, draw: () => Joke): NarratorState {
  let current = state;
  for (let now = from + NARRATOR_TICK_MS; now <= to; now += NARRATOR_TICK_MS) {
    current = advanceNarrator(current, { type: "tick", now }, draw);
  }
  return current;
}

describe("advanceNarrator", () => {
  it("waits 3 s for the first joke, shows it 7 s, pauses 3 s on the disclaimer, then shows the next", () => {
    const jokes = jokeSource();
    let state = advanceNarrator(IDLE_NARRATOR, { type: "turn-start", now: 1000 }, jokes.draw);
    expect(state).toMatchObject({ phase: "waiting", turnStartedAt: 1000, joke: null });

    state = tickUntil(state, 1000, 3750, jokes.draw);
    expect(state.phase).toBe("waiting");
    state = tickUntil(state, 3750, 4000, jokes.draw);
    expect(state).toMatchObject({ phase: "showing", jokeStartedAt: 4000, joke: { setup: "setup 1" } });

    state = tickUntil(state, 4000, 10750, jokes.draw);
    expect(state.phase).toBe("showing");
    state = tickUntil(state, 10750, 11000, jokes.draw);
    expect(state).toMatchObject({ phase: "interlude", joke: null, phaseStartedAt: 11000 });

    state = tickUntil(state, 11000, 13750, jokes.draw);
    expect(state.phase).toBe("interlude");
    state = tickUntil(state, 13750, 14000, jokes.draw);
    expect(state).toMatchObject({ phase: "showing", joke: { setup: "setup 2" }, jokeStartedAt: 14000 });
    expect(jokes.count()).toBe(2);
  });

  it("keeps a shown joke for a 3 s tail after the turn ends, then goes idle", () => {
    const jokes = jokeSource();
    let state = advanceNarrator(IDLE_NARRATOR, { type: "turn-start", now: 0 }, jokes.draw);
    state = tickUntil(state, 0, 5000, jokes.draw);
    state = advanceNarrator(state, { type: "turn-end", now: 5100 }, jokes.draw);
    expect(state).toMatchObject({ phase: "tail", endedAt: 5100, joke: { setup: "setup 1" } });
    state = tickUntil(state, 5100, 7850, jokes.draw);
    expect(state.phase).toBe("tail");
    state = advanceNarrator(state, { type: "tick", now: 8100 }, jokes.draw);
    expect(state).toEqual(IDLE_NARRATOR);
  });

  it.each<[string, NarratorEvent[], Partial<NarratorState>]>([
    ["a turn that ends while waiting goes idle", [{ type: "turn-start", now: 0 }, { type: "turn-end", now: 2000 }], IDLE_NARRATOR],
    [
      "a turn that ends during the interlude goes idle",
      [{ type: "turn-start", now: 0 }, { type: "tick", now: 3000 }, { type: "tick", now: 10000 }, { type: "turn-end", now: 10100 }],
      IDLE_NARRATOR,
    ],
    ["suppress drops a shown joke", [{ type: "turn-start", now: 0 }, { type: "tick", now: 3000 }, { type: "suppress" }], IDLE_NARRATOR],
    [
      "resume restarts the wait from now",
      [{ type: "turn-start", now: 0 }, { type: "suppress" }, { type: "resume", now: 9000 }, { type: "tick", now: 11000 }],
      { phase: "waiting", turnStartedAt: 9000 },
    ],
    ["ticks while idle change nothing", [{ type: "tick", now: 50000 }], IDLE_NARRATOR],
  ])("%s", (_case, events, expected) => {
    const jokes = jokeSource();
    const state = events.reduce((current, event) => advanceNarrator(current, event, jokes.draw), IDLE_NARRATOR);
    expect(state).toMatchObject(expected);
  });

  it("returns the same state object when nothing changes", () => {
    const jokes = jokeSource();
    const waiting = advanceNarrator(IDLE_NARRATOR, { type: "turn-start", now: 0 }, jokes.draw);
    expect(advanceNarrator(waiting, { type: "tick", now: 250 }, jokes.draw)).toBe(waiting);
    expect(advanceNarrator(IDLE_NARRATOR, { type: "suppress" }, jokes.draw)).toBe(IDLE_NARRATOR);
  });
});
