/** The line shown after the user allowed capabilities: the systems, joined as a sentence. */
export function allowedText(systems: readonly string[]): string {
  if (systems.length === 0) return "You allowed it. Reload for the app to use it.";
  const listed = systems.length === 1 ? systems[0]! : systems.slice(0, -1).join(", ") + " and " + systems[systems.length - 1]!;
  return "You allowed " + listed + ". Reload for the app to use it.";
}
