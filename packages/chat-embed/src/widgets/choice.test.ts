import { describe, expect, it } from "vitest";
import { cleanLabel, parseChoice, pickedOption } from "./choice";

describe("cleanLabel", () => {
  it.each<[string, string]>([
    ["  Ship\tit\nnow  ", "Ship it now"],
    ["Ship\u200Bit\u202E", "Shipit"],
    ["\u3164\u3164", ""],
    ["e\u0301\u0301\u0301\u0301x", "e\u0301\u0301x"],
    ["x".repeat(70), "x".repeat(60)],
    ["😀".repeat(61), "😀".repeat(60)],
  ])("%j", (input, expected) => {
    expect(cleanLabel(input, 60)).toBe(expected);
  });
});

describe("parseChoice", () => {
  const input = {
    question: "Where to?",
    options: [{ label: " Staging ", hint: "safe\u0000 first" }, { label: "\u200B" }, { label: "Production" }],
  };

  it("drops options whose label cleans to nothing and keeps other on by default", () => {
    expect(parseChoice(input, true)).toEqual({
      question: "Where to?",
      context: undefined,
      options: [
        { label: "Staging", hint: "safe first" },
        { label: "Production", hint: undefined },
      ],
      allowOther: true,
    });
  });

  it("needs two options only once the call is complete", () => {
    const one = { question: "Q", options: [{ label: "A" }], allowOther: false };
    expect(parseChoice(one, true)).toBeNull();
    expect(parseChoice(one, false)?.allowOther).toBe(false);
  });

  it("marks the option the next user message repeats", () => {
    const choice = parseChoice(input, true)!;
    expect(pickedOption(choice, "  Production ")?.label).toBe("Production");
    expect(pickedOption(choice, "Production please")).toBeUndefined();
    expect(pickedOption(choice, null)).toBeUndefined();
  });
});
