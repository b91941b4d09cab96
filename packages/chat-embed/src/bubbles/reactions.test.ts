import { describe, expect, it } from "vitest";
import { typedEmoji } from "./reactions";

describe("typedEmoji", () => {
  it.each([
    ["a", null],
    ["1", null],
    ["", null],
    ["   ", null],
    ["é", null],
    ["🎉", "🎉"],
    ["🎉 party", "🎉"],
    ["🇳🇴", "🇳🇴"],
    ["👍🏽", "👍🏽"],
    ["👩‍💻", "👩‍💻"],
    ["❤️", "❤️"],
    ["x🎉", null],
  ])("%j → %j", (input, expected) => {
    expect(typedEmoji(input)).toBe(expected);
  });
});
