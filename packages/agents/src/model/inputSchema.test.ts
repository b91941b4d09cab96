import { describe, expect, it } from "vitest";
import { gatewayFieldErrors, isCalendarDate, propertyKind, readInputSchema, validateInputs, type FormValues } from "./inputSchema";

describe("readable input schema", () => {
  it.each([
    ["a string with every allowed key", { type: "string", enum: ["a"], maxLength: 5, format: "person", description: "d" }, true],
    ["a number enum", { type: "number", enum: [1, 2.5] }, true],
    ["a boolean", { type: "boolean" }, true],
    ["an unknown type", { type: "integer" }, false],
    ["an extra key", { type: "string", pattern: "x" }, false],
    ["a number with maxLength", { type: "number", maxLength: 3 }, false],
    ["an empty enum", { type: "string", enum: [] }, false],
    ["a mixed enum", { type: "string", enum: ["a", 1] }, false],
    ["an unknown format", { type: "string", format: "email" }, false],
    ["a fractional maxLength", { type: "string", maxLength: 2.5 }, false],
    ["an empty description", { type: "string", description: "" }, false],
  ])("%s", (_case, property, readable) => {
    expect(readInputSchema({ properties: { p: property } }) !== null).toBe(readable);
  });

  it("is unreadable without an object of properties and keeps only named required properties", () => {
    expect(readInputSchema(null)).toBeNull();
    expect(readInputSchema({ properties: [] })).toBeNull();
    const schema = readInputSchema({ properties: { a: { type: "string" } }, required: ["a", "ghost", 3] })!;
    expect([...schema.required]).toEqual(["a"]);
    expect(schema.additionalProperties).toBe(false);
  });

  it("keeps a property named __proto__ as data", () => {
    const schema = readInputSchema(JSON.parse('{"properties":{"__proto__":{"type":"string"},"constructor":{"type":"number"}},"required":["__proto__"]}'))!;
    expect([...schema.properties.keys()]).toEqual(["__proto__", "constructor"]);
    const result = validateInputs(schema, new Map([["__proto__", "x"], ["constructor", "2"]]));
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(Object.getPrototypeOf(result.inputs)).toBeNull();
    expect(JSON.parse(JSON.stringify(result.inputs))).toEqual(JSON.parse('{"__proto__":"x","constructor":2}'));
    expect(({} as Record<string, unknown>)["x"]).toBeUndefined();
  });

  it.each([
    [{ type: "number" }, "number"],
    [{ type: "boolean", enum: [true] }, "choice"],
    [{ type: "string", format: "date" }, "date"],
    [{ type: "string" }, "text"],
  ])("kind of %j is %s", (property, kind) => {
    expect(propertyKind(readInputSchema({ properties: { p: property } })!.properties.get("p")!)).toBe(kind);
  });
});

describe("validation", () => {
  const schema = readInputSchema({
    properties: {
      count: { type: "number", enum: [1, 2] },
      amount: { type: "number" },
      flag: { type: "boolean" },
      yesNo: { type: "boolean", enum: [true, false] },
      when: { type: "string", format: "date" },
      who: { type: "string", format: "person" },
      note: { type: "string", maxLength: 4 },
      long: { type: "string" },
      pick: { type: "string", enum: ["a", "b"] },
    },
    required: ["amount", "note"],
  })!;
  const errorsFor = (values: Record<string, string | boolean>) => {
    const result = validateInputs(schema, new Map(Object.entries(values)) as FormValues);
    return result.ok ? {} : Object.fromEntries(result.errors);
  };

  it.each([
    [{ amount: "", note: " " }, { amount: "This is required.", note: "This is required." }],
    [{ amount: "1e3x", note: "ok" }, { amount: "Enter a number." }],
    [{ amount: "Infinity", note: "ok" }, { amount: "Enter a number." }],
    [{ amount: "1", note: "ok", count: "3" }, { count: "Pick one of the choices." }],
    [{ amount: "1", note: "ok", yesNo: "maybe" }, { yesNo: "Pick one of the choices." }],
    [{ amount: "1", note: "toolong" }, { note: "Up to 4 characters." }],
    [{ amount: "1", note: "ok", long: "x".repeat(3001) }, { long: "Up to 3000 characters." }],
    [{ amount: "1", note: "ok", pick: "c" }, { pick: "Pick one of the choices." }],
    [{ amount: "1", note: "ok", who: "x".repeat(257) }, { who: "Up to 256 characters." }],
    [{ amount: "1", note: "ok", when: "2023-02-29" }, { when: "Enter a real date as YYYY-MM-DD." }],
    [{ amount: "1", note: "ok", when: "2024-02-29" }, {}],
  ])("%j", (values, errors) => {
    expect(errorsFor(values)).toEqual(errors);
  });

  it("sends typed values, the checkbox state and leaves blank optional values out", () => {
    const result = validateInputs(schema, new Map<string, string | boolean>([["amount", " 2.5 "], ["note", "hi"], ["yesNo", "false"], ["count", "2"]]));
    expect(result.ok && { ...result.inputs }).toEqual({ amount: 2.5, note: "hi", flag: false, yesNo: false, count: 2 });
  });

  it.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2024-04-31", false],
    ["2024-12-31", true],
    ["2024-13-01", false],
    ["24-01-01", false],
    ["2024-1-01", false],
  ])("calendar date %s", (text, real) => {
    expect(isCalendarDate(text)).toBe(real);
  });

  it("maps the gateway's field messages onto known properties only", () => {
    const errors = gatewayFieldErrors(schema, [
      { field: "amount", message: "wrong type" },
      { field: "note", message: "something new" },
      { field: "ghost", message: "required" },
      { field: "pick" },
    ]);
    expect(Object.fromEntries(errors)).toEqual({ amount: "This is the wrong kind of value.", note: "something new" });
  });
});
