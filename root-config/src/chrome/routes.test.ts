import { describe, expect, it } from "vitest";
import { isBuilderRoute, isChatRoute, pickActiveHref, routeTitle } from "./routes";

describe("route titles", () => {
  it.each([
    ["/", "Chat"],
    ["/c", "Chat"],
    ["/c/123", "Chat"],
    ["/cx", "Orvia Studio"],
    ["/home", "Home"],
    ["/announcements", "Announcements"],
    ["/memory", "Memory"],
    ["/connections", "Connections"],
    ["/connections/edit", "Orvia Studio"],
    ["/apps", "Apps"],
    ["/apps/", "Apps"],
    ["/apps/some-app/page", "Apps"],
    ["/appsx", "Orvia Studio"],
    ["/builder/new", "Builder"],
    ["/builderish", "Builder"],
    ["/skills/abc", "Skills"],
    ["/agents/inbox", "Agents"],
    ["/admin/users", "Admin"],
    ["/automations", "Orvia Studio"],
    ["/foo", "Orvia Studio"],
    ["/HOME", "Orvia Studio"],
  ])("%s → %s", (pathname, title) => {
    expect(routeTitle(pathname)).toBe(title);
  });
});

describe("route kinds", () => {
  it.each([
    ["/", true, false],
    ["/c", true, false],
    ["/c/1", true, false],
    ["/chat", false, false],
    ["/builder", false, true],
    ["/builder/new", false, true],
    ["/builders", false, false],
  ])("%s chat=%s builder=%s", (pathname, chat, builder) => {
    expect(isChatRoute(pathname)).toBe(chat);
    expect(isBuilderRoute(pathname)).toBe(builder);
  });
});

describe("active link choice", () => {
  const hrefs = ["/home", "/", "/agents", "/automations", "/builder", "/skills", "/apps", "/admin", "/connections", "/memory"];
  it.each([
    ["/", "/"],
    ["/c/42", "/"],
    ["/apps/7a3d/draft", "/apps"],
    ["/connections", "/connections"],
    ["/agents/inbox", "/agents"],
    ["/automations", "/automations"],
    ["/foo", null],
    ["/homepage", null],
  ])("%s marks %s", (pathname, winner) => {
    expect(pickActiveHref(hrefs, pathname)).toBe(winner);
  });

  it("prefers the longest href and, among equals, the first", () => {
    expect(pickActiveHref(["/apps", "/apps/store", "/apps/"], "/apps/store/x")).toBe("/apps/store");
    expect(pickActiveHref(["/apps/", "/apps"], "/apps/x")).toBe("/apps/");
  });
});
