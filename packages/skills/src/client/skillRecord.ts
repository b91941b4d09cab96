export type Visibility = "private" | "org" | "team";

/** A skill as the gateway sent it; fields the answer left out read as unknown (undefined or null). */
export interface Skill {
  skillId: string;
  name: string;
  description: string;
  content: string;
  version: number | null;
  updatedAt: string | null;
  visibility: Visibility;
  owned: boolean | undefined;
  installed: boolean | undefined;
  uninstallable: boolean | undefined;
  installCount: number | null;
  departments: string[];
  iconImageId: string | null;
  ownerName: string | null;
  sourceRepo: string | null;
}

export interface Department {
  slug: string;
  label: string;
}

type Row = Record<string, unknown>;

const text = (row: Row, key: string) => (typeof row[key] === "string" ? (row[key] as string) : "");
const textOrNull = (row: Row, key: string) => (typeof row[key] === "string" && row[key] !== "" ? (row[key] as string) : null);
const flag = (row: Row, key: string) => (typeof row[key] === "boolean" ? (row[key] as boolean) : undefined);
const count = (row: Row, key: string) =>
  typeof row[key] === "number" && Number.isFinite(row[key]) ? (row[key] as number) : null;

/** One row of an answer, or null when it has no id to show it by. */
export function skillFromJson(value: unknown): Skill | null {
  if (typeof value !== "object" || value === null) return null;
  const row = value as Row;
  const skillId = text(row, "skillId");
  if (skillId === "") return null;
  const visibility = row["visibility"] === "org" || row["visibility"] === "team" ? row["visibility"] : "private";
  return {
    skillId,
    name: text(row, "name"),
    description: text(row, "description"),
    content: text(row, "content"),
    version: count(row, "version"),
    updatedAt: textOrNull(row, "updatedAt"),
    visibility,
    owned: flag(row, "owned"),
    installed: flag(row, "installed"),
    uninstallable: flag(row, "uninstallable"),
    installCount: count(row, "installCount"),
    departments: Array.isArray(row["departments"])
      ? row["departments"].filter((slug): slug is string => typeof slug === "string")
      : [],
    iconImageId: textOrNull(row, "iconImageId"),
    ownerName: textOrNull(row, "ownerName"),
    sourceRepo: textOrNull(row, "sourceRepo"),
  };
}

/** The rows of a list answer that can be shown; a malformed row drops out alone. */
export function skillsFromJson(body: unknown): Skill[] {
  const list = typeof body === "object" && body !== null ? (body as Row)["skills"] : undefined;
  if (!Array.isArray(list)) return [];
  return list.map(skillFromJson).filter((skill): skill is Skill => skill !== null);
}

export function departmentsFromJson(body: unknown): Department[] {
  const list = typeof body === "object" && body !== null ? (body as Row)["departments"] : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const slug = text(entry as Row, "slug");
    return slug === "" ? [] : [{ slug, label: text(entry as Row, "label") || slug }];
  });
}
