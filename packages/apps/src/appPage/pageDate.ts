/** Dates on the app page read year-month-day; an invalid date, or one not after the epoch, reads as nothing. */
export function pageDate(iso: string): string {
  const time = Date.parse(iso);
  if (Number.isNaN(time) || time <= 0) return "";
  const date = new Date(time);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}
