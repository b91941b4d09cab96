import { readSkillFile } from "@orvia-studio/skill-file";
import { describe, expect, it } from "vitest";
import { assembledFile, canSave, chatHandoffUrl, nameRules, tokenEstimate } from "./authoring";

describe("nameRules", () => {
  const catalog = ["release-notes", "Cycle-Count"];
  it.each([
    ["cycle--count", [true, false, true, true]],
    ["Cycle-count", [false, true, true, false]],
    ["a".repeat(65), [true, true, false, true]],
    ["my skill", [false, true, true, true]],
    ["-lead", [true, false, true, true]],
    ["RELEASE-NOTES", [false, true, true, false]],
    ["", [false, false, false, false]],
    ["weekly-report-2", [true, true, true, true]],
  ])("%j", (name, passes) => {
    expect(nameRules(name, catalog).map((rule) => rule.passes)).toEqual(passes);
  });

  it("counts the name's length in its label", () => {
    expect(nameRules("abc", [])[2]?.label).toBe("3 of 64 characters");
  });
});

describe("canSave", () => {
  const ok = { name: "ok", description: "Use when", body: "1. Do" };
  it.each([
    [ok, true],
    [{ ...ok, name: "Not ok" }, false],
    [{ ...ok, description: "   " }, false],
    [{ ...ok, description: "d".repeat(1025) }, false],
    [{ ...ok, description: ` ${"d".repeat(1024)} ` }, true],
    [{ ...ok, body: "\n" }, false],
  ])("%j: %s", (draft, saves) => {
    expect(canSave(draft, [])).toBe(saves);
  });
});

it("assembles a file that reads back to the form's fields, quotes and all", () => {
  const draft = { name: "q", description: 'Say "hi" to C:\\temp', body: "Steps" };
  expect(readSkillFile(assembledFile(draft))).toEqual(draft);
});

it.each([
  ["", 0],
  ["a".repeat(9), 5],
  ["a".repeat(36), 10],
  ["a".repeat(360), 100],
])("token estimate of %j chars", (text, tokens) => {
  expect(tokenEstimate(text)).toBe(tokens);
});

describe("chatHandoffUrl", () => {
  const message = (url: string) => decodeURIComponent(url.slice("/?q=".length));
  it("adds the name and purpose lines when filled", () => {
    expect(message(chatHandoffUrl(" cycle-count ", ""))).toMatch(/save it\.\nName: cycle-count$/);
    expect(message(chatHandoffUrl("", "For counts"))).toMatch(/save it\.\nWhat it is for: For counts$/);
  });

  it("cuts at 2000 code points, never inside an emoji", () => {
    const head = message(chatHandoffUrl("", "")).length + "\nWhat it is for: ".length;
    // A cut at 2000 UTF-16 units would end on the first emoji's first half.
    const description = "x".repeat(2000 - head - 1) + "🙂🙂🙂";
    const cut = Array.from(message(chatHandoffUrl("", description)));
    expect(cut).toHaveLength(2000);
    expect(cut.slice(-2)).toEqual(["x", "🙂"]);
  });
});
