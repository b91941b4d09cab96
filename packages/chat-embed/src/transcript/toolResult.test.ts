import { describe, expect, it } from "vitest";
import { argumentsJson, failureText, resultSummary } from "./toolResult";
import { activityKey, elapsedText, workingText } from "./workingIndicator";
import { assistant, text, tool } from "./messageFixtures";

describe("resultSummary", () => {
  it.each([
    ["x".repeat(200), "x".repeat(79) + "…"],
    ["x".repeat(80), "x".repeat(80)],
    ["  first   line \t here \nsecond", "first line here"],
    [{ ok: true, n: 2 }, '{"ok":true,"n":2}'],
    [42, "42"],
    ["", ""],
  ])("%j → %j", (result, expected) => {
    expect(resultSummary(result)).toBe(expected);
  });
});

describe("argumentsJson", () => {
  it.each([
    ['{"a":1}', { a: 1 }, '{\n  "a": 1\n}'],
    ['{"a":', { a: 2 }, '{\n  "a": 2\n}'],
    ["not json", undefined, "not json"],
  ])("%j", (textIn, input, expected) => {
    expect(argumentsJson(textIn, input)).toBe(expected);
  });
});

describe("failureText", () => {
  it.each([
    ["boom", "boom"],
    [{ error: "denied by policy" }, "denied by policy"],
    [{ error: 5 }, '{\n  "error": 5\n}'],
    [undefined, null],
  ])("%j → %j", (result, expected) => {
    expect(failureText(result)).toBe(expected);
  });
});

describe("working indicator texts", () => {
  it.each([
    [0, "Working…"],
    [4999, "Working…"],
    [5000, "Working · 5s"],
    [12_000, "Working · 12s"],
    [29_999, "Working · 29s"],
    [30_000, "Still working · 30s"],
    [65_000, "Still working · 1m 5s"],
  ])("%i ms → %s", (ms, expected) => {
    expect(workingText(ms)).toBe(expected);
  });

  it("writes minutes from one minute", () => {
    expect([elapsedText(59_999), elapsedText(60_000), elapsedText(3_725_000)]).toEqual(["59s", "1m 0s", "62m 5s"]);
  });

  it("changes its activity key with parts, text, arguments and results", () => {
    const keys = [
      assistant([text("a")]),
      assistant([text("ab")]),
      assistant([text("ab"), tool("a_b", "1", { state: "input-streaming", rawInput: '{"q"' })]),
      assistant([text("ab"), tool("a_b", "1", { state: "input-streaming", rawInput: '{"q":1}' })]),
      assistant([text("ab"), tool("a_b", "1", { state: "output-available", rawInput: '{"q":1}', output: 1 })]),
    ].map(activityKey);
    expect(new Set(keys).size).toBe(keys.length);
  });
});
