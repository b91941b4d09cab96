import { describe, expect, it } from "vitest";
import type { SkillSummary } from "../client";
import { containsSkillToken, findSlashQuery, insertSkill, matchSkills } from "./slashMenu";

const skill = (name: string, description = ""): SkillSummary => ({ skillId: name, name, description });

describe("findSlashQuery", () => {
  it.each([
    ["/", 1, { start: 0, query: "" }],
    ["see /rep", 8, { start: 4, query: "rep" }],
    ["line one\n/Weekly_report-2", 25, { start: 9, query: "Weekly_report-2" }],
    ["see /rep", 6, { start: 4, query: "r" }],
    ["a/rep", 5, null],
    ["see /rep now", 12, null],
    ["see /re.p", 9, null],
    ["path /a/b", 9, null],
  ])("%j with the caret at %i gives %j", (text, caret, expected) => {
    expect(findSlashQuery(text, caret)).toEqual(expected);
  });
});

describe("matchSkills", () => {
  const skills = [
    skill("summarize", "Condense a report"),
    skill("Reporting", "Charts"),
    skill("prep-report", "Prepare"),
    skill("report", "Weekly numbers"),
    skill("triage", "Sort tickets"),
  ];

  it.each([
    ["", ["summarize", "Reporting", "prep-report", "report", "triage"]],
    ["rep", ["report", "Reporting", "prep-report", "summarize"]],
    ["REP", ["report", "Reporting", "prep-report", "summarize"]],
    ["tick", ["triage"]],
    ["zzz", []],
  ])("query %j offers %j", (query, names) => {
    expect(matchSkills(skills, query).map((entry) => entry.name)).toEqual(names);
  });
});

describe("insertSkill", () => {
  it.each([
    ["fix /re this", 7, "report", "fix /report this", 12],
    ["/", 1, "triage", "/triage ", 8],
    ["see /rep\nnext", 8, "report", "see /report \nnext", 12],
  ])("picking in %j at %i", (text, caret, name, expectedText, expectedCaret) => {
    const slash = findSlashQuery(text, caret);
    expect(slash).not.toBeNull();
    const result = insertSkill(text, caret, slash!, name);
    expect(result).toEqual({ text: expectedText, caret: expectedCaret });
    expect(result.text.slice(0, result.caret).endsWith("/" + name + " ")).toBe(true);
  });
});

describe("containsSkillToken", () => {
  it.each([
    ["/report", true],
    ["fix /report this", true],
    ["fix\n/report, please", true],
    ["fix /repor this", false],
    ["fix /reports", false],
    ["fix /report-2", false],
    ["fix a/report", false],
    ["a/report then /report", true],
    ["", false],
  ])("%j holds /report: %s", (text, expected) => {
    expect(containsSkillToken(text, "report")).toBe(expected);
  });
});
