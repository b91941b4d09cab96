import type { DailyTime } from "./dailyCron";

const DAY_MS = 86_400_000;

function zoneFormatter(zone: string): Intl.DateTimeFormat | null {
  if (zone === "") return null;
  try {
    return new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
  } catch {
    return null;
  }
}

export function isKnownZone(zone: string): boolean {
  return zoneFormatter(zone) !== null;
}

/** The zone's wall clock at an instant, written as if it were a UTC time. */
function wallClock(format: Intl.DateTimeFormat, instant: number): number {
  const parts = format.formatToParts(instant);
  const read = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((part) => part.type === type)?.value);
  return Date.UTC(read("year"), read("month") - 1, read("day"), read("hour"), read("minute"), read("second"));
}

function offsetAt(format: Intl.DateTimeFormat, instant: number): number {
  return wallClock(format, instant) - Math.floor(instant / 1000) * 1000;
}

/**
 * The instant a wall time stands for: the first occurrence of a repeated time, and for a skipped
 * one the instant as far past the change as the time was past the gap's start (the offset in force
 * before the change). Assumes at most one change within a day of the wall time.
 */
function instantOf(format: Intl.DateTimeFormat, wall: number): number {
  const before = offsetAt(format, wall - DAY_MS);
  const after = offsetAt(format, wall + DAY_MS);
  if (before === after) return wall - before;
  const valid = [before, after]
    .map((offset) => wall - offset)
    .filter((instant, index) => offsetAt(format, instant) === [before, after][index]);
  return valid.length > 0 ? Math.min(...valid) : wall - before;
}

/**
 * The first instant strictly after `after` at which the zone's wall clock shows `time`; null for
 * a zone this browser does not know.
 */
export function nextDailyRun(time: DailyTime, zone: string, after: Date): Date | null {
  const format = zoneFormatter(zone);
  if (!format) return null;
  const now = after.getTime();
  const today = wallClock(format, now);
  const midnight = today - (((today % DAY_MS) + DAY_MS) % DAY_MS);
  // A skipped wall time can land before `after` on its own day; two more days always hold a run.
  for (let day = 0; day < 3; day += 1) {
    const run = instantOf(format, midnight + day * DAY_MS + (time.hour * 60 + time.minute) * 60_000);
    if (run > now) return new Date(run);
  }
  return null;
}
