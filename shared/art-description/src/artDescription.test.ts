import { describe, expect, it } from "vitest";
import { artDescription, instructionsSummary, MAX_ART_DESCRIPTION } from "./artDescription";

describe("instructionsSummary", () => {
  it.each([
    ["---\nname: x\n---\n# Steps\n\n1. Count", "Steps Count"],
    ["Use `grep` then\n```sh\nrm -rf /\n```\ndone", "Use then done"],
    ["See [the wiki](https://wiki.example/x) and ![chart](c.png)", "See the wiki and chart"],
    ["> Quoted\n- item\n* star\n10) tenth\n\n---\n\nafter", "Quoted item star tenth after"],
    ["**Bold**, *italic*, _under_ and ~~gone~~ but snake_case_name stays", "Bold, italic, under and gone but snake_case_name stays"],
    ["  lots   of\n\n\twhite  space ", "lots of white space"],
  ])("%j", (instructions, summary) => {
    expect(instructionsSummary(instructions)).toBe(summary);
  });

  it("reads only the first 4000 characters", () => {
    expect(instructionsSummary("a".repeat(4000) + " tail")).toBe("a".repeat(4000));
  });
});

describe("artDescription", () => {
  const subject = { name: "cycle-count", description: "Use when counts differ", instructions: "1. Recount", direction: "" };

  it.each([
    [{ ...subject }, "cycle-count — Use when counts differ — Recount"],
    [{ ...subject, direction: "  a brass   scale " }, "cycle-count — a brass scale"],
    [{ ...subject, description: "", instructions: "" }, "cycle-count"],
    [{ ...subject, description: "" }, "cycle-count — Recount"],
  ])("%j", (given, text) => {
    expect(artDescription(given)).toBe(text);
  });

  it("cuts the description to the room left, then has no room for the steps", () => {
    const text = artDescription({ ...subject, description: "d".repeat(500) });
    expect(text).toBe("cycle-count — " + "d".repeat(MAX_ART_DESCRIPTION - "cycle-count — ".length));
  });

  it("cuts the steps only when 24 characters are left for them", () => {
    const room = (descriptionLength: number) =>
      artDescription({ ...subject, description: "d".repeat(descriptionLength), instructions: "s".repeat(500) });
    // name (11) + " — " (3) + description + " — " (3) leaves 400 - 17 - description for the steps.
    expect(room(400 - 17 - 24)).toMatch(/ — s{24}$/);
    expect(room(400 - 17 - 23)).toMatch(/d$/);
  });

  it("never splits an emoji at the limit", () => {
    const text = artDescription({ ...subject, direction: "🙂".repeat(400) });
    expect(Array.from(text)).toHaveLength(MAX_ART_DESCRIPTION);
    expect(text.endsWith("🙂")).toBe(true);
  });
});
