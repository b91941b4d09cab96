import type { AppDetail } from "../../client/appSummary";

/** Who else opens the app, as far as the caller can tell; `count` is the members besides the owner. */
export type Audience = { kind: "everyone" } | { kind: "unknown" } | { kind: "people"; count: number };

export function audienceOf(detail: Pick<AppDetail, "app" | "callerRole" | "members">): Audience {
  const { visibility } = detail.app;
  if (visibility === "org") return { kind: "everyone" };
  if (detail.callerRole !== "owner") return { kind: "unknown" };
  if (visibility !== "private" && visibility !== "shared") return { kind: "unknown" };
  if (detail.members.some((member) => member.principalType !== "user")) return { kind: "unknown" };
  return { kind: "people", count: detail.members.length };
}

/** The title over the owner's avatars; the count includes the owner. */
export function peopleTitle(audience: Audience): string {
  if (audience.kind === "everyone") return "Everyone at Brinwell can open this";
  if (audience.kind === "unknown") return "Orvia cannot count everyone who can open this";
  const count = audience.count + 1;
  return count + " " + (count === 1 ? "person has" : "people have") + " access";
}

/** The first characters of a name's first two words, upper-cased. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter((word) => word !== "")
    .slice(0, 2)
    .map((word) => [...word][0])
    .join("")
    .toUpperCase();
}
