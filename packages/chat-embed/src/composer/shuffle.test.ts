import { describe, expect, it } from "vitest";
import { shuffled } from "./shuffle";
import { drawStarterPrompts, STARTER_PROMPTS } from "./starterPrompts";

/** A random source that plays back fixed values. */
const playback = (values: number[]) => () => values.shift() ?? 0;

describe("shuffled", () => {
  it("reaches each ordering of three items from exactly one pair of draws, leaving the input alone", () => {
    const items = ["x", "y", "z"];
    const orderings = new Set<string>();
    for (const first of [0.1, 0.5, 0.9]) {
      for (const second of [0.2, 0.8]) orderings.add(shuffled(items, playback([first, second])).join(""));
    }
    expect(orderings.size).toBe(6);
    expect(items).toEqual(["x", "y", "z"]);
  });
});

describe("drawStarterPrompts", () => {
  it("shows four different cards of the seven", () => {
    const cards = drawStarterPrompts();
    expect(cards).toHaveLength(4);
    expect(new Set(cards).size).toBe(4);
    for (const card of cards) expect(STARTER_PROMPTS).toContain(card);
  });
});
