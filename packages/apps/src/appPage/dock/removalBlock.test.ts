import { describe, expect, it } from "vitest";
import type { AppMember, Visibility } from "../../client/appSummary";
import { appFixture } from "../../testing/appFixture";
import { removalBlock } from "./removalBlock";

const person = (oid: string, principalType: string | null = "user"): AppMember => ({ oid, role: "viewer", name: null, principalType });
const REMOVE_THEIRS = " access to this app. Remove their access before removing the app.";

describe("removal block", () => {
  it.each<[Visibility, AppMember[], string | null]>([
    ["private", [], null],
    ["shared", [], null],
    ["private", [person("a")], "1 other person has" + REMOVE_THEIRS],
    ["shared", [person("a"), person("b"), person("c")], "3 other people have" + REMOVE_THEIRS],
    [
      "shared",
      [person("a"), person("group", "group")],
      "Other people have access to this app, and Orvia cannot tell how many. Remove their access before removing the app.",
    ],
    ["org", [], "Everyone at Brinwell can open this app. Change who can see it before removing it."],
    ["unknown", [], "Orvia cannot tell who can open this app. Change who can see it before removing it."],
  ])("%s with %j", (visibility, members, block) => {
    expect(removalBlock({ app: appFixture({ visibility }), members })).toBe(block);
  });
});
