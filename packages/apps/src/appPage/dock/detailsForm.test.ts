import { describe, expect, it } from "vitest";
import { checkDetails } from "./detailsForm";

const stored = { name: "Quarter Close", description: "Closes the quarter." };

describe("details form", () => {
  it.each([
    ["Quarter Close  ", stored.description, null, null],
    ["  Year Close ", stored.description, { name: "Year Close" }, null],
    [stored.name, "Closes the quarter. ", { description: "Closes the quarter. " }, null],
    ["   ", stored.description, null, "A name is required."],
    ["Year Close", "x".repeat(2000), { name: "Year Close", description: "x".repeat(2000) }, null],
    ["x".repeat(121), stored.description, null, null],
  ])("name %j, description %j sends %j", (name, description, change, nameError) => {
    const check = checkDetails(stored, name, description);
    expect(check.change).toEqual(change);
    expect(check.nameError).toBe(nameError);
  });

  it("counts the description and refuses one over the limit", () => {
    const check = checkDetails(stored, stored.name, "y".repeat(2001));
    expect(check.counter).toBe("2001 of 2000 characters");
    expect(check.descriptionError).toBe("That description is 1 characters too long.");
    expect(check.change).toBeNull();
  });
});
