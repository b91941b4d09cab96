import type { Department } from "../client/skillRecord";

export function departmentLabel(slug: string, departments: readonly Department[]): string {
  return departments.find((d) => d.slug === slug)?.label ?? slug;
}

export function shortDate(iso: string | null): string {
  if (iso === null) return "";
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" });
}

/** A failure's text for a control, or the fallback when it carries none. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}
