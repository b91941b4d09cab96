import { describe, expect, it } from "vitest";
import { routeRules } from "./routeRules";

const APP_ID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const rules = routeRules(["expenses", "travel"]);
const active = (pathname: string) => rules.filter((rule) => rule.activeWhen({ pathname })).map((rule) => rule.name);

describe("route rules", () => {
  it("registers the fixed modules, one rule per hosted app, then the local-app slot", () => {
    expect(rules.map((rule) => rule.name)).toEqual([
      "@orvia-studio/chat",
      "@orvia-studio/shell-home",
      "@orvia-studio/tile-connections",
      "@orvia-studio/builder",
      "@orvia-studio/admin",
      "@orvia-studio/skills",
      "@orvia-studio/agents",
      "@orvia-studio/automations",
      "@orvia-studio/apps",
      "@orvia-apps/expenses",
      "@orvia-apps/travel",
      "@orvia-apps/local-dev",
    ]);
  });

  it.each([
    ["/", ["@orvia-studio/chat"]],
    ["/c", ["@orvia-studio/chat"]],
    ["/c/123", ["@orvia-studio/chat"]],
    ["/C/123", []],
    ["/chat", []],
    ["/home", ["@orvia-studio/shell-home"]],
    ["/announcements", ["@orvia-studio/shell-home"]],
    ["/memory", ["@orvia-studio/shell-home"]],
    ["/HOME", []],
    ["/home/", []],
    ["/connections", ["@orvia-studio/tile-connections"]],
    ["/Connections/edit", ["@orvia-studio/tile-connections"]],
    ["/connections/", ["@orvia-studio/tile-connections"]],
    ["/connectionsx", []],
    ["/builder/new", ["@orvia-studio/builder"]],
    ["/ADMIN", ["@orvia-studio/admin"]],
    ["/skills/abc", ["@orvia-studio/skills"]],
    ["/agents/inbox", ["@orvia-studio/agents"]],
    ["/automations/flow/1", ["@orvia-studio/automations"]],
    ["/apps", ["@orvia-studio/apps"]],
    ["/apps/", []],
    ["/apps/governance", ["@orvia-studio/apps"]],
    ["/apps/governance/x", []],
    [`/apps/${APP_ID}`, ["@orvia-studio/apps"]],
    [`/apps/${APP_ID.toUpperCase()}/draft`, ["@orvia-studio/apps"]],
    [`/apps/${APP_ID}/edit`, []],
    ["/apps/0f8fad5b-d9cb-469f-a165-70867728950", []],
    ["/apps/expenses", ["@orvia-apps/expenses"]],
    ["/apps/Expenses/report/2", ["@orvia-apps/expenses"]],
    ["/apps/expensesx", []],
    ["/apps/local-dev", ["@orvia-apps/local-dev"]],
    ["/apps/local-dev/page", ["@orvia-apps/local-dev"]],
    ["/foo", []],
    ["/inbox", []],
  ])("%s → %j", (pathname, names) => {
    expect(active(pathname)).toEqual(names);
  });
});
