// Keys sort in creation order (the millisecond clock in base 36 keeps eight digits until 2059), so a
// collection listed by key reads oldest first; the random tail keeps two tabs from colliding.
export function newItemKey(now: number = Date.now()): string {
  return now.toString(36).padStart(8, "0") + "-" + crypto.randomUUID().slice(0, 8);
}
