import { shuffled } from "./shuffle";

export interface Joke {
  setup: string;
  punchline: string;
}

export interface JokeBag {
  draw(): Joke;
}

/** Draws every joke once, in shuffled order, before any joke repeats. */
export function createJokeBag(corpus: readonly Joke[], random: () => number = Math.random): JokeBag {
  let bag: Joke[] = [];
  return {
    draw() {
      if (bag.length === 0) bag = shuffled(corpus, random);
      const joke = bag.pop();
      if (joke === undefined) throw new Error("createJokeBag: cannot draw from an empty corpus");
      return joke;
    },
  };
}
