import { describe, expect, it } from "vitest";
import shared from "../../../tests/cases/skill-front-matter.json";
import { readSkillFile, writeSkillFile } from "./skillFile";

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
