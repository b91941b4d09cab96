import { describe, expect, it } from "vitest";
import { answerText, parseQuestion, validateAnswer, type AnswerDraft, type Question } from "./question";

const options = [
  { value: "ORV", label: "Orvia" },
  { value: "OPS", label: "Operations" },
];

const ask = (answerType: string, extra: Record<string, unknown> = {}): Question => {
  const question = parseQuestion({ question: "Which?", answerType, options, ...extra });
  if (!question) throw new Error("not a question");
  return question;
};

const form = ask("form", {
  schema: {
    properties: {
      title: { type: "string", title: "Title", maxLength: 5 },
      count: { type: "integer", title: "Count" },
      ratio: { type: "number" },
      urgent: { type: "boolean", title: "Urgent" },
      notify: { type: "boolean" },
      ignored: { type: "array" },
    },
    required: ["title", "urgent"],
  },
});

describe("parseQuestion", () => {
  it.each<[string, unknown]>([
    ["a blank question", { question: "  ", answerType: "text" }],
    ["an unknown answer type", { question: "Q", answerType: "colour" }],
    ["a choice with one option", { question: "Q", answerType: "choice", options: [options[0]] }],
    ["a multi without options", { question: "Q", answerType: "multi", options: [{ value: 1, label: "x" }] }],
    ["a form without usable fields", { question: "Q", answerType: "form", schema: { properties: { a: { type: "array" } } } }],
  ])("rejects %s", (_name, input) => {
    expect(parseQuestion(input)).toBeNull();
  });

  it("reads form fields, dropping unknown types and capping lengths", () => {
    expect(form.fields.map((field) => [field.name, field.required, field.maxLength])).toEqual([
      ["title", true, 5],
      ["count", false, 3000],
      ["ratio", false, 3000],
      ["urgent", true, 3000],
      ["notify", false, 3000],
    ]);
    const capped = ask("form", { schema: { properties: { a: { type: "string", maxLength: 99999 } } } });
    expect(capped.fields[0]!.maxLength).toBe(3000);
  });
});

describe("validateAnswer", () => {
  it.each<[string, AnswerDraft, unknown]>([
    ["choice", "OPS", "OPS"],
    ["choice", "Operations", undefined],
    ["multi", ["ORV", "OPS"], ["ORV", "OPS"]],
    ["multi", [], undefined],
    ["date", "2027-01-03", "2027-01-03"],
    ["date", "3/1/2027", undefined],
    ["time", "23:59", "23:59"],
    ["time", "24:00", undefined],
    ["user", "  W12345 ", "W12345"],
    ["user", "u012AB3CD", undefined],
    ["user", "C012AB3CD", undefined],
    ["channel", "G01", "G01"],
    ["channel", "U012AB3CD", undefined],
    ["text", "  fine  ", "fine"],
    ["text", "   ", undefined],
    ["text", "x".repeat(3001), undefined],
  ])("%s %j", (type, draft, expected) => {
    const result = validateAnswer(ask(type), draft);
    expect(result.valid ? result.answer : undefined).toEqual(expected);
  });

  it.each<[string, Record<string, string | boolean>, unknown]>([
    ["required boolean unset becomes false", { title: " Hi " }, { title: "Hi", urgent: false }],
    ["given optional boolean is kept", { title: "Hi", notify: false }, { title: "Hi", urgent: false, notify: false }],
    ["numbers are parsed", { title: "Hi", count: "3", ratio: "0.5" }, { title: "Hi", count: 3, ratio: 0.5, urgent: false }],
    ["a blank required string", { title: "  " }, undefined],
    ["a fractional integer", { title: "Hi", count: "1.5" }, undefined],
    ["a non-numeric number", { title: "Hi", ratio: "abc" }, undefined],
    ["a string over its maxLength", { title: "toolong" }, undefined],
  ])("form: %s", (_name, draft, expected) => {
    const result = validateAnswer(form, draft);
    expect(result.valid ? result.answer : undefined).toEqual(expected);
  });

  it("takes no answer from a draft for a confirm question (its buttons answer)", () => {
    expect(validateAnswer(ask("confirm"), "yes").valid).toBe(false);
  });
});

describe("answerText", () => {
  it.each<[Question, unknown, string]>([
    [ask("choice"), "ORV", "Orvia"],
    [ask("multi"), ["ORV", "XYZ"], "Orvia, XYZ"],
    [ask("confirm"), true, "Yes"],
    [ask("text"), null, "none"],
    [form, { title: "Hi", urgent: false, ratio: 2 }, "Title: Hi; Urgent: No; ratio: 2"],
  ])("%#", (question, answer, text) => {
    expect(answerText(question, answer)).toBe(text);
  });
});
