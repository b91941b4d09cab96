import type { Department } from "../client/skillRecord";

export function DepartmentPicker({
  departments,
  chosen,
  onChange,
  hint,
}: {
  departments: readonly Department[];
  chosen: readonly string[];
  onChange: (next: string[]) => void;
  hint: string;
}) {
  if (departments.length === 0) return null;
  const flip = (slug: string) =>
    onChange(chosen.includes(slug) ? chosen.filter((s) => s !== slug) : [...chosen, slug].sort());
  return (
    <fieldset className="skl-departments">
      <legend>Find it under</legend>
      <span className="skl-hint">{hint}</span>
      {departments.map((d) => (
        <label key={d.slug}>
          <input type="checkbox" checked={chosen.includes(d.slug)} onChange={() => flip(d.slug)} /> {d.label}
        </label>
      ))}
    </fieldset>
  );
}

/** The known slugs among the chosen ones, sorted: what a save sends. */
export function knownSlugs(chosen: readonly string[], departments: readonly Department[]): string[] {
  return chosen.filter((slug) => departments.some((d) => d.slug === slug)).sort();
}
