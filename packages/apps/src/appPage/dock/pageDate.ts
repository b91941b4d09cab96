/** Year-month-day with two-digit month and day, in local time; empty for an invalid date or one not after the epoch. */
export function pageDate(iso: string): string {
  const time = Date.parse(iso);
  if (Number.isNaN(time) || time <= 0) return "";
  const date = new Date(time);
  const two = (n: number) => String(n).padStart(2, "0");
  return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate());
}

export const editPrompt = (appId: string) =>
  "Edit my Orvia app with app_id " + appId + " — load it with apps_get_source and republish with apps_publish_artifact.";
