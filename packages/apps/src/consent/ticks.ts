/** How much of a group is ticked: its checkbox shows all, none, or indeterminate for some. */
export type TickState = "all" | "some" | "none";

export function tickState(names: readonly string[], ticked: ReadonlySet<string>): TickState {
  const count = names.filter((name) => ticked.has(name)).length;
  return count === 0 ? "none" : count === names.length ? "all" : "some";
}

export function withTicks(ticked: ReadonlySet<string>, names: readonly string[], checked: boolean): Set<string> {
  const next = new Set(ticked);
  for (const name of names) {
    if (checked) next.add(name);
    else next.delete(name);
  }
  return next;
}
