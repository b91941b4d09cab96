import { describe, expect, it } from "vitest";
import type { AppDetail, AppMember, Visibility } from "../../client/appSummary";
import { appFixture } from "../../testing/appFixture";
import { audienceOf, initials, peopleTitle } from "./audience";

const person = (oid: string, principalType: string | null = "user"): AppMember => ({ oid, role: "viewer", name: null, principalType });

describe("audience", () => {
  it.each<[Visibility, AppDetail["callerRole"], AppMember[], string]>([
    ["org", "viewer", [], "Everyone at Brinwell can open this"],
    ["private", "owner", [], "1 person has access"],
    ["shared", "owner", [person("a"), person("b")], "3 people have access"],
    ["shared", "editor", [person("a")], "Orvia cannot count everyone who can open this"],
    ["shared", "owner", [person("a"), person("team", "group")], "Orvia cannot count everyone who can open this"],
    ["unknown", "owner", [], "Orvia cannot count everyone who can open this"],
  ])("%s seen by the %s with %j", (visibility, callerRole, members, title) => {
    expect(peopleTitle(audienceOf({ app: appFixture({ visibility }), callerRole, members }))).toBe(title);
  });

  it.each([
    ["Ada Lindqvist", "AL"],
    ["  ada   von lindqvist ", "AV"],
    ["Ørjan", "Ø"],
    ["", ""],
  ])("initials of %j are %j", (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});
