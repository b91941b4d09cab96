import { describe, expect, it } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { isBuilderRoute, isChatRoute, NAV_LINKS, pickActiveHref, routeTable, routeTitle } from "./routeTable";

const APP_ID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const rules = routeTable(["expenses", "travel"]);
const active = (pathname: string) => rules.filter((rule) => rule.activeWhen({ pathname })).map((rule) => rule.name);

// path | the module the router mounts ("-": none) | the default titlebar text | the sidebar link marked ("-": none)
const URL_TABLE = `
  /                                     @orvia-studio/chat              Chat            /
  /c                                    @orvia-studio/chat              Chat            /
  /c/123                                @orvia-studio/chat              Chat            /
  /C/123                                -                               Orvia Studio    -
  /cx                                   -                               Orvia Studio    -
  /chat                                 -                               Orvia Studio    -
  /home                                 @orvia-studio/shell-home        Home            /home
  /HOME                                 -                               Orvia Studio    -
  /home/                                -                               Orvia Studio    /home
  /homepage                             -                               Orvia Studio    -
  /announcements                        @orvia-studio/shell-home        Announcements   -
  /memory                               @orvia-studio/shell-home        Memory          /memory
  /connections                          @orvia-studio/tile-connections  Connections     /connections
  /connections/                         @orvia-studio/tile-connections  Orvia Studio    /connections
  /connections/edit                     @orvia-studio/tile-connections  Orvia Studio    /connections
  /Connections/edit                     @orvia-studio/tile-connections  Orvia Studio    -
  /connectionsx                         -                               Orvia Studio    -
  /builder                              @orvia-studio/builder           Builder         /builder
  /builder/new                          @orvia-studio/builder           Builder         /builder
  /builderish                           -                               Builder         -
  /admin/users                          @orvia-studio/admin             Admin           /admin
  /ADMIN                                @orvia-studio/admin             Orvia Studio    -
  /skills/abc                           @orvia-studio/skills            Skills          /skills
  /agents                               @orvia-studio/agents            Agents          /agents
  /agents/inbox                         @orvia-studio/agents            Agents          /agents
  /automations                          @orvia-studio/automations       Orvia Studio    /automations
  /automations/flow/1                   @orvia-studio/automations       Orvia Studio    /automations
  /apps                                 @orvia-studio/apps              Apps            /apps
  /apps/                                -                               Apps            /apps
  /appsx                                -                               Orvia Studio    -
  /apps/governance                      @orvia-studio/apps              Apps            /apps
  /apps/governance/x                    -                               Apps            /apps
  /apps/${APP_ID}                       @orvia-studio/apps              Apps            /apps
  /apps/${APP_ID.toUpperCase()}/draft   @orvia-studio/apps              Apps            /apps
  /apps/${APP_ID}/edit                  -                               Apps            /apps
  /apps/${APP_ID.slice(0, -1)}          -                               Apps            /apps
  /apps/some-app/page                   -                               Apps            /apps
  /apps/7a3d/draft                      -                               Apps            /apps
  /apps/expenses                        @orvia-apps/expenses            Apps            /apps
  /apps/Expenses/report/2               @orvia-apps/expenses            Apps            /apps
  /apps/expensesx                       -                               Apps            /apps
  /apps/travel                          @orvia-apps/travel              Apps            /apps
  /apps/local-dev                       @orvia-apps/local-dev           Apps            /apps
  /apps/local-dev/page                  @orvia-apps/local-dev           Apps            /apps
  /foo                                  -                               Orvia Studio    -
  /inbox                                -                               Orvia Studio    -
  /index.html                           -                               Orvia Studio    -
`
  .trim()
  .split("\n")
  .map((line) => {
    const [path, module, title, nav] = line.trim().split(/\s{2,}/) as [string, string, string, string];
    return { path, module: module === "-" ? [] : [module], title, nav: nav === "-" ? null : nav };
  });

describe("route table", () => {
  it.each(URL_TABLE)("$path → $module, $title, $nav", ({ path, module, title, nav }) => {
    expect(active(path)).toEqual(module);
    expect(routeTitle(path)).toBe(title);
    expect(pickActiveHref(NAV_LINKS, path)).toBe(nav);
  });

  it("registers each module once, in table order, one rule per hosted app, then the local-app slot", () => {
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

  it("names exactly the sidebar links the shell document carries", () => {
    const hrefs = [...loadShellDocument().querySelectorAll(".bw-nav__link")].map((link) => link.getAttribute("href"));
    expect([...hrefs].sort()).toEqual([...NAV_LINKS].sort());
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
  it("prefers the longest href and, among equals, the first", () => {
    expect(pickActiveHref(["/apps", "/apps/store", "/apps/"], "/apps/store/x")).toBe("/apps/store");
    expect(pickActiveHref(["/apps/", "/apps"], "/apps/x")).toBe("/apps/");
  });
});
