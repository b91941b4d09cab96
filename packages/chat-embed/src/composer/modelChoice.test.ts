import { describe, expect, it } from "vitest";
import type { ChatModel } from "../client";
import { effectiveModel, modelLabel, snapBackModelId } from "./modelChoice";

const a: ChatModel = { id: "a", label: "Alpha", disabled: false };
const b: ChatModel = { id: "b", label: "Beta", disabled: false, default: true };
const off: ChatModel = { id: "off", label: "Retired", disabled: true };
const offDefault: ChatModel = { id: "off-default", disabled: true, default: true };

describe("effective model and snap-back", () => {
  it.each([
    ["no selection", [a, b], null, "b", null],
    ["an enabled selection", [a, b, off], "a", "a", null],
    ["a disabled selection", [a, b, off], "off", "b", "b"],
    ["a missing selection", [a, b], "gone", "b", "b"],
    ["no default marked: the first entry", [a, off], "off", "a", "a"],
    ["a disabled default that is selected", [a, offDefault], "off-default", "off-default", null],
    ["an empty catalogue", [], "a", undefined, null],
  ] as const)("%s", (_case, models, selected, effectiveId, snapTo) => {
    expect(effectiveModel(models, selected)?.id).toBe(effectiveId);
    expect(snapBackModelId(models, selected)).toBe(snapTo);
  });
});

describe("modelLabel", () => {
  it.each([
    [{ id: "m1", label: "Fast", disabled: false }, "Fast"],
    [{ id: "m1", label: "", disabled: false }, "m1"],
    [{ id: "", disabled: false }, "Model"],
    [undefined, "Model"],
  ])("%j reads %j", (model, text) => {
    expect(modelLabel(model)).toBe(text);
  });
});
