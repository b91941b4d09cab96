import cronstrue from "cronstrue";

/** The English description of a cron (verbose, 12-hour clock), or null when it cannot be read. */
export function describeCron(cron: string): string | null {
  try {
    return cronstrue.toString(cron, { verbose: true, use24HourTimeFormat: false });
  } catch {
    return null;
  }
}
