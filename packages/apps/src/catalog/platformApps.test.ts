import { describe, expect, it } from "vitest";
import local from "../../../../config/settings.local.json";
import production from "../../../../config/settings.production.json";
import { appLink, PLATFORM_APPS } from "./platformApps";

describe("platform apps", () => {
  it.each([
    ["local", local],
    ["production", production],
  ])("lists the hosted apps the %s registry routes, with their icons", (_, settings) => {
    const hosted = Object.fromEntries(
      settings.hostedApps.map((app) => [app.name, { route: "/apps/" + app.slug, icon: app.icon }]),
    );
    expect(PLATFORM_APPS).toEqual(hosted);
  });

  it.each([
    [{ appId: "3b1f0d6e-9a7c-4e21-8f3a-2c5d7e9b1a01", tier: "artifact", name: "x" }, "/apps/3b1f0d6e-9a7c-4e21-8f3a-2c5d7e9b1a01"],
    [{ appId: "a/b", tier: "artifact", name: "x" }, "/apps/a%2Fb"],
    [{ appId: "p", tier: "mife", name: "Team Pulse" }, "/apps/team-pulse"],
    [{ appId: "p", tier: "mife", name: "Unknown Tool" }, null],
    [{ appId: "p", tier: "unknown", name: "Team Pulse" }, null],
  ])("%j links to %j", (app, link) => {
    expect(appLink(app)).toBe(link);
  });
});
