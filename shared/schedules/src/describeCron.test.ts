import { describe, expect, it } from "vitest";
import { describeCron } from "./describeCron";
import { scheduleTimeZones } from "./timeZones";

describe("describeCron", () => {
  it.each([
    ["30 7 * * *", "At 07:30 AM, every day"],
    ["0 13 * * *", "At 01:00 PM, every day"],
    ["30 7 * * 1-5", "At 07:30 AM, Monday through Friday"],
  ])("describes %s", (cron, text) => {
    expect(describeCron(cron)).toBe(text);
  });

  it.each(["", "not a cron", "61 7 * * *"])("answers null for %j", (cron) => {
    expect(describeCron(cron)).toBeNull();
  });
});

describe("scheduleTimeZones", () => {
  it("lists UTC and the current zone once each, sorted", () => {
    const zones = scheduleTimeZones("Europe/London");
    expect(zones.filter((zone) => zone === "UTC")).toHaveLength(1);
    expect(zones.filter((zone) => zone === "Europe/London")).toHaveLength(1);
    expect(zones).toEqual([...zones].sort());
  });
});
