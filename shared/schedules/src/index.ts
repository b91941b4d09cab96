export { dailyCron, readDailyCron, type DailyTime } from "./dailyCron";
export { describeCron } from "./describeCron";
export { isKnownZone, nextDailyRun } from "./nextRun";
export { browserTimeZone, scheduleTimeZones } from "./timeZones";
