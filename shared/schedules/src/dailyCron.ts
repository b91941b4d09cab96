/** A time of day as a schedule keeps it: "<minute> <hour> * * *". */
export interface DailyTime {
  hour: number;
  minute: number;
}

// Only the one form the schedule editor writes is read, so a daily time and its text map one to
// one and any other cron is kept exactly as it was stored.
const DAILY_CRON_PATTERN = /^(0|[1-5]?[0-9]) (0|1?[0-9]|2[0-3]) \* \* \*$/;

export function readDailyCron(cron: string): DailyTime | null {
  const match = DAILY_CRON_PATTERN.exec(cron);
  if (!match) return null;
  return { hour: Number(match[2]), minute: Number(match[1]) };
}

export function dailyCron(time: DailyTime): string {
  return `${time.minute} ${time.hour} * * *`;
}
