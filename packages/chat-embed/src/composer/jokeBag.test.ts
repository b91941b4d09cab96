import { describe, expect, it } from "vitest";
import { createJokeBag, type Joke } from "./jokeBag";
import { JOKES } from "./jokes";

const corpus: Joke[] = ["a", "b", "c", "d"].map((setup) => ({ setup, punchline: setup.toUpperCase() }));

describe("createJokeBag", () => {
  it("draws every joke once per round, reshuffling when the bag runs out", () => {
    const bag = createJokeBag(corpus);
    const firstRound = Array.from({ length: 4 }, () => bag.draw().setup);
    const secondRound = Array.from({ length: 4 }, () => bag.draw().setup);
    expect([...firstRound].sort()).toEqual(["a", "b", "c", "d"]);
    expect([...secondRound].sort()).toEqual(["a", "b", "c", "d"]);
  });

  it("refuses to draw from an empty corpus", () => {
    expect(() => createJokeBag([]).draw()).toThrow("createJokeBag: cannot draw from an empty corpus");
  });

  it("ships 110 distinct jokes, each with a setup and a punchline", () => {
    expect(JOKES).toHaveLength(110);
    expect(new Set(JOKES.map((joke) => joke.setup)).size).toBe(110);
    for (const joke of JOKES) {
      expect(joke.setup.trim()).not.toBe("");
      expect(joke.punchline.trim()).not.toBe("");
    }
  });
});
