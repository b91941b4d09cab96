import type { AppDetail } from "../../client/appSummary";

/** Why the owner cannot remove the app yet, or null when nobody else can open it. */
export function removalBlock(detail: Pick<AppDetail, "app" | "members">): string | null {
  const { visibility } = detail.app;
  if (visibility === "org") return "Everyone at Brinwell can open this app. Change who can see it before removing it.";
  if (visibility !== "private" && visibility !== "shared") {
    return "Orvia cannot tell who can open this app. Change who can see it before removing it.";
  }
  const { members } = detail;
  if (members.some((member) => member.principalType !== "user")) {
    return "Other people have access to this app, and Orvia cannot tell how many. Remove their access before removing the app.";
  }
  if (members.length === 0) return null;
  const who = members.length === 1 ? "1 other person has" : members.length + " other people have";
  return who + " access to this app. Remove their access before removing the app.";
}
