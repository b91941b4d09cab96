import { describe, expect, it } from "vitest";
import shared from "../../../tests/cases/cron-next-run.json";
import { dailyCron, readDailyCron } from "./dailyCron";
import { nextDailyRun } from "./nextRun";

describe("daily cron (shared cases)", () => {
  it.each(shared.read)("reads $cron", ({ cron, daily }) => {
    expect(readDailyCron(cron)).toEqual(daily);
    if (daily) expect(dailyCron(daily)).toBe(cron);
  });
});

describe("next daily run (shared cases)", () => {
  it.each(shared.nextRun)("$name", ({ cron, timezone, now, next }) => {
    const daily = readDailyCron(cron);
    const run = daily ? nextDailyRun(daily, timezone, new Date(now)) : null;
    expect(run?.toISOString() ?? null).toBe(next);
  });
});
