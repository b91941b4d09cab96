export type LinkKind = "fragment" | "same-origin" | "external";

export function linkKind(href: string, pageUrl = window.location.href): LinkKind {
  if (href.startsWith("#")) return "fragment";
  try {
    return new URL(href, pageUrl).origin === new URL(pageUrl).origin ? "same-origin" : "external";
  } catch {
    return "same-origin";
  }
}

/** Only origin and path go to the log: queries and fragments may carry tokens. */
export function urlForLog(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.origin + parsed.pathname;
  } catch {
    return "(unparseable url)";
  }
}
