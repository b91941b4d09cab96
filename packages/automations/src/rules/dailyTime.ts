import { dailyCron, readDailyCron } from "@orvia-studio/schedules";

const TIME_PATTERN = /^([01]\d|2[0-3]):[0-5]\d$/;

/** The cron a typed 24-hour "HH:MM" stands for, or null when the text is not such a time. */
export function cronOfTime(text: string): string | null {
  if (!TIME_PATTERN.test(text)) return null;
  const [hour, minute] = text.split(":").map(Number) as [number, number];
  return dailyCron({ hour, minute });
}

/** "HH:MM" for a daily cron, or null for any other cron (kept as a "Saved schedule"). */
export function timeOfCron(cron: string): string | null {
  const daily = readDailyCron(cron);
  if (!daily) return null;
  return `${String(daily.hour).padStart(2, "0")}:${String(daily.minute).padStart(2, "0")}`;
}
