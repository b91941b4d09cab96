import { describe, expect, it } from "vitest";
import type { AgentRevision, FlowDefinition, FlowNode } from "../client/flowTypes";
import { earlierSteps, isCompatible, outputChoices } from "./bindingSources";
import { isLinearChain, stepOrder } from "./chain";
import { cronOfTime, timeOfCron } from "./dailyTime";
import { convertInput, convertInputs, inputsComplete } from "./inputValues";
import { issueLabel, issueMessage } from "./issueText";
import { readSchemaFields, type SchemaField } from "./schemaFields";

const text = (extra: Partial<SchemaField> = {}): SchemaField => ({ name: "x", type: "string", required: false, ...extra });

describe("issueMessage", () => {
  it.each([
    ["Bind the required input topic.", "Bind the required input topic."],
    ["Revision 6a0b9f40-1111-4c7a-9e21-000000000001 is gone", "Review this automation setting."],
    ["Check NODES.3 before publishing", "Review this automation setting."],
    ["edges.0 points nowhere", "Review this automation setting."],
    ["The nodes are fine", "The nodes are fine"],
    ["Use nodes.x", "Use nodes.x"],
  ])("%j reads %j", (message, shown) => {
    expect(issueMessage(message)).toBe(shown);
  });

  it("labels an issue with its step's agent, or Automation", () => {
    const names = (id: string) => (id === "a" ? "Researcher" : null);
    expect(issueLabel({ code: "c", field: "f", message: "Bind topic.", nodeId: "a" }, names)).toBe("Researcher: Bind topic.");
    expect(issueLabel({ code: "c", field: "f", message: "Bind topic.", nodeId: "gone" }, names)).toBe("Automation: Bind topic.");
    expect(issueLabel({ code: "c", field: "f", message: "Add a step." }, names)).toBe("Automation: Add a step.");
  });
});

describe("isCompatible", () => {
  it.each([
    ["text into text", text(), text(), true],
    ["3000 into 200", text({ maxLength: 3000 }), text({ maxLength: 200 }), false],
    ["default length into 200", text(), text({ maxLength: 200 }), false],
    ["200 into the default", text({ maxLength: 200 }), text(), true],
    ["a number", { ...text(), type: "number" as const }, text(), false],
    ["the wanted format", text({ format: "person" }), text({ format: "person" }), true],
    ["no format where one is wanted", text(), text({ format: "date" }), false],
    ["no enum where one is wanted", text(), text({ enum: ["a", "b"] }), false],
    ["an enum inside the input's", text({ enum: ["a"] }), text({ enum: ["a", "b"] }), true],
    ["an enum beyond the input's", text({ enum: ["a", "c"] }), text({ enum: ["a", "b"] }), false],
  ])("%s", (_name, source, input, expected) => {
    expect(isCompatible(source, input)).toBe(expected);
  });
});

const node = (id: string): FlowNode => ({ id, kind: "agent", revisionId: "r-" + id, inputs: {} });
const chain = (ids: string[], edges = ids.slice(1).map((to, i) => ({ from: ids[i]!, to, port: "next" as const }))): FlowDefinition => ({
  schemaVersion: 1,
  entryNodeId: ids[0]!,
  inputSchema: {},
  nodes: ids.map(node),
  edges,
});

describe("earlierSteps", () => {
  it.each([
    ["the steps before on the chain", chain(["a", "b", "c"]), "c", ["a", "b"]],
    ["none for the first", chain(["a", "b"]), "a", []],
    ["a branch", chain(["a", "b", "c"], [{ from: "a", to: "b", port: "next" }, { from: "a", to: "c", port: "next" }]), "c", null],
    ["a cycle", chain(["a", "b"], [{ from: "a", to: "b", port: "next" }, { from: "b", to: "a", port: "next" }]), "b", null],
    ["an unreachable step", chain(["a", "b", "c"], [{ from: "a", to: "b", port: "next" }]), "c", null],
    ["more than 32 steps", chain(Array.from({ length: 33 }, (_, i) => "n" + i)), "n5", null],
  ])("%s", (_name, definition, nodeId, expected) => {
    expect(earlierSteps(definition, nodeId)).toEqual(expected);
  });
});

describe("outputChoices", () => {
  const revision = (name: string, outputs: SchemaField[]): AgentRevision => ({
    agentId: "a",
    revisionId: "r",
    name,
    publishedVersion: 1,
    behaviorHash: "0".repeat(64),
    inputs: [],
    outputs,
  });
  const summary = text({ name: "summary", maxLength: 200 });

  it("adds the step number only where two labels would be equal", () => {
    const revisions: Record<string, AgentRevision> = {
      a: revision("Researcher", [summary, text({ name: "notes" })]),
      b: revision("Researcher", [summary]),
      c: revision("Writer", [summary]),
    };
    const choices = outputChoices(chain(["a", "b", "c", "d"]), "d", text({ maxLength: 200 }), (id) => revisions[id] ?? null);
    expect(choices.map((choice) => choice.label)).toEqual([
      "Researcher · summary (step 1)",
      "Researcher · summary (step 2)",
      "Writer · summary",
    ]);
  });
});

describe("daily time", () => {
  it.each([
    ["07:30", "30 7 * * *"],
    ["00:00", "0 0 * * *"],
    ["23:59", "59 23 * * *"],
    ["7:30", null],
    ["24:00", null],
    ["12:60", null],
    ["0730", null],
  ])("%j writes %j", (time, cron) => {
    expect(cronOfTime(time)).toBe(cron);
  });

  it.each([
    ["30 7 * * *", "07:30"],
    ["30 7 * * 1-5", null],
  ])("%j shows %j", (cron, time) => {
    expect(timeOfCron(cron)).toBe(time);
  });
});

describe("input conversion", () => {
  it.each<[string, SchemaField, string, unknown]>([
    ["a number", { name: "n", type: "number", required: true }, "2.5", 2.5],
    ["not a finite number", { name: "n", type: "number", required: true }, "Infinity", "refused"],
    ["a word for a number", { name: "n", type: "number", required: true }, "two", "refused"],
    ["true", { name: "b", type: "boolean", required: true }, "true", true],
    ["yes for a boolean", { name: "b", type: "boolean", required: true }, "yes", "refused"],
    ["text within its length", text({ maxLength: 5 }), "12345", "12345"],
    ["text beyond its length", text({ maxLength: 5 }), "123456", "refused"],
    ["a real date", text({ format: "date" }), "2024-02-29", "2024-02-29"],
    ["a date that is not", text({ format: "date" }), "2026-02-29", "refused"],
    ["a date in another form", text({ format: "date" }), "29/02/2024", "refused"],
    ["a long person reference", text({ format: "person" }), "p".repeat(257), "refused"],
    ["a listed choice", text({ enum: ["calm", "bold"] }), "bold", "bold"],
    ["an unlisted choice", text({ enum: ["calm", "bold"] }), "shy", "refused"],
    ["empty and optional", text(), "", undefined],
    ["empty and required", text({ required: true }), "", "refused"],
  ])("%s", (_name, field, typed, expected) => {
    const converted = convertInput(field, typed);
    expect(converted.ok ? converted.value : "refused").toEqual(expected);
  });

  it("builds a null-prototype object that schema-named keys cannot escape", () => {
    const fields = readSchemaFields(
      { type: "object", properties: { topic: { type: "string" } }, required: ["topic"], additionalProperties: false },
      50,
    )!;
    const values = convertInputs(fields, JSON.parse('{"topic":"rivers","__proto__":{"polluted":true}}'));
    expect(Object.getPrototypeOf(values)).toBeNull();
    expect({ ...values }).toEqual({ topic: "rivers" });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(convertInputs(fields, {})).toBeNull();
  });

  it("refuses schemas that name reserved properties", () => {
    for (const name of ["__proto__", "constructor", "prototype"]) {
      const schema = JSON.parse(`{"type":"object","properties":{"${name}":{"type":"string"}},"additionalProperties":false}`);
      expect(readSchemaFields(schema, 50)).toBeNull();
    }
  });
});

describe("isLinearChain and stepOrder", () => {
  it.each([
    ["one step", chain(["a"]), true],
    ["31 steps", chain(Array.from({ length: 31 }, (_, i) => "n" + i)), true],
    ["32 steps", chain(Array.from({ length: 32 }, (_, i) => "n" + i)), false],
    ["no steps", { ...chain(["a"]), nodes: [] }, false],
    ["a branch", chain(["a", "b", "c"], [{ from: "a", to: "b", port: "next" }, { from: "a", to: "c", port: "next" }]), false],
    ["an unreachable step", chain(["a", "b", "c"], [{ from: "a", to: "b", port: "next" }, { from: "c", to: "c", port: "next" }]), false],
  ])("%s", (_name, definition, linear) => {
    expect(isLinearChain(definition)).toBe(linear);
  });

  it("lists the line from the entry first, then the steps it does not reach", () => {
    const definition = { ...chain(["a", "b"]), nodes: [node("z"), node("b"), node("a")] };
    expect(stepOrder(definition)).toEqual(["a", "b", "z"]);
  });
});

describe("inputsComplete", () => {
  const fields = readSchemaFields(
    {
      type: "object",
      properties: { topic: { type: "string", maxLength: 10 }, count: { type: "number" }, day: { type: "string", format: "date" } },
      required: ["topic"],
      additionalProperties: false,
    },
    50,
  );
  it.each<[string, Record<string, unknown>, boolean]>([
    ["the required value", { topic: "rivers" }, true],
    ["all of them", { topic: "rivers", count: 3, day: "2024-02-29" }, true],
    ["a required one missing", { count: 3 }, false],
    ["one undeclared", { topic: "rivers", tone: "calm" }, false],
    ["a number as text", { topic: "rivers", count: "3" }, false],
    ["text too long", { topic: "far too long" }, false],
    ["an impossible date", { topic: "rivers", day: "2026-02-30" }, false],
    ["an empty date", { topic: "rivers", day: "" }, false],
  ])("%s", (_name, values, complete) => {
    expect(inputsComplete(fields, values)).toBe(complete);
  });
  it("takes no values for an empty schema and refuses a schema it cannot read", () => {
    expect(inputsComplete([], {})).toBe(true);
    expect(inputsComplete([], { topic: "x" })).toBe(false);
    expect(inputsComplete(null, {})).toBe(false);
  });
});
