const VERSION_PATTERN = /\d+\.\d+\.\d+(?:[-+][\w.]+)?/;

// "v1.4.0-beta.2 (nightly)" reads as "1.4.0-beta.2"; a string without a dotted triple has no label.
export function versionLabel(version: string): string {
  return VERSION_PATTERN.exec(version)?.[0] ?? "";
}
