import type { AppDetail } from "../client/appSummary";

/** Who can open an app, as far as the caller can tell; only the owner sees the whole member list. */
export type Audience = { kind: "everyone" } | { kind: "unknown" } | { kind: "people"; count: number };

export function audienceOf(detail: Pick<AppDetail, "app" | "callerRole" | "members">): Audience {
  const { visibility } = detail.app;
  if (visibility === "org") return { kind: "everyone" };
  if (detail.callerRole !== "owner" || visibility === "unknown") return { kind: "unknown" };
  if (detail.members.some((member) => member.principalType !== "user")) return { kind: "unknown" };
  return { kind: "people", count: detail.members.length };
}
