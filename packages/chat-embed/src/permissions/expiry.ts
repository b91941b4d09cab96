const DAY_MS = 86_400_000;

/** How long a time-limited allow has left, counted from when the panel opened. */
export function expiryText(expiresAt: string, openedAt: number): string {
  const expiry = Date.parse(expiresAt);
  if (Number.isNaN(expiry)) return "Time-limited grant";
  const days = Math.ceil((expiry - openedAt) / DAY_MS);
  if (days <= 0) return "Expired — the tool is back to asking";
  if (days === 1) return "Expires tomorrow";
  return `Expires in ${days} days`;
}
