// The user's calendar day as YYYY-MM-DD: a valid app-data key that sorts by date.
export function localDateKey(date: Date = new Date()): string {
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export const DATE_KEY_PATTERN = /^\d{4}-\d{2}-\d{2}$/;
