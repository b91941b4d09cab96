import { describe, expect, it } from "vitest";
import shared from "../../../tests/cases/skill-front-matter.json";
import { otherFrontMatterKeys, readSkillFile, writeSkillFile } from "./skillFile";

describe("readSkillFile", () => {
  it.each(shared.read)("$why", ({ input, name, description, body }) => {
    expect(readSkillFile(input)).toEqual({ name, description, body });
  });
});

describe("writeSkillFile", () => {
  it.each(shared.write)("$why", ({ name, description, body, output }) => {
    expect(writeSkillFile({ name, description, body })).toBe(output);
    expect(readSkillFile(output)).toEqual({
      name: name.trim(),
      description: description.trim().replace(/\s+/g, " "),
      body: body.trim(),
    });
  });

  // Descriptions built from the two characters the writer escapes, in every order.
  it.each(['"', "\\", '\\"', '"\\', "\\\\\"", 'a"b\\c', '""', "\\\\"])(
    "reads back %j unchanged",
    (description) => {
      const written = writeSkillFile({ name: "n", description, body: "b" });
      expect(readSkillFile(written).description).toBe(description);
      expect(readSkillFile(`\uFEFF${written.replaceAll("\n", "\r\n")}`).description).toBe(description);
    },
  );
});

describe("otherFrontMatterKeys", () => {
  it.each([
    ["---\nname: a\nlicense: MIT\nDescription: d\nallowed-tools: x\n  more: indented\nlicense: again\n---\nbody", ["license", "allowed-tools"]],
    ["---\nname: a\n---\nlicense: in the body", []],
    ["license: no front matter", []],
    ["---\nlicense: never closed", []],
  ])("%j", (text, keys) => {
    expect(otherFrontMatterKeys(text)).toEqual(keys);
  });
});
