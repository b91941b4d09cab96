import { describe, expect, it } from "vitest";
import { toggledNotForMe, toggledUse, type SignalFields } from "./signals";

const fields = (youSignalled: boolean, notForMe: boolean, usesCount: number | null): SignalFields => ({
  youSignalled,
  notForMe,
  usesCount,
});

describe("usage signals", () => {
  it.each([
    [fields(false, false, 0), fields(true, false, 1)],
    [fields(true, false, 1), fields(false, false, 0)],
    [fields(true, false, 0), fields(false, false, 0)],
    [fields(false, true, 4), fields(true, false, 5)],
    [fields(false, false, null), fields(true, false, null)],
  ])("using %j gives %j", (before, after) => {
    expect(toggledUse(before)).toEqual(after);
  });

  it.each([
    [fields(false, false, 3), fields(false, true, 3)],
    [fields(true, false, 3), fields(false, true, 2)],
    [fields(false, true, 3), fields(false, false, 3)],
    [fields(true, false, null), fields(false, true, null)],
  ])("not-for-me on %j gives %j", (before, after) => {
    expect(toggledNotForMe(before)).toEqual(after);
  });
});
