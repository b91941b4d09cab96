export type ComposerVariant = "empty" | "dock";

/**
 * Running always wins; the empty state uses the host's placeholder, follow-ups prefer the host's
 * follow-up text, then its placeholder. Without a variant only the host's text or the bare default apply.
 */
export function composerPlaceholder(options: {
  running: boolean;
  variant?: ComposerVariant | undefined;
  placeholder?: string | undefined;
  followUpPlaceholder?: string | undefined;
}): string {
  if (options.running) return "Orvia is responding…";
  if (options.variant === "empty") return options.placeholder || "Ask a question or describe a task…";
  if (options.variant === "dock") return options.followUpPlaceholder || options.placeholder || "Reply to Orvia…";
  return options.placeholder || "Message Orvia…";
}
