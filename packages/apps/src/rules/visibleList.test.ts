import { describe, expect, it } from "vitest";
import { appFixture } from "../testing/appFixture";
import { visibleApps, waitingOnApproval, type ListView } from "./visibleList";

const catalog = [
  appFixture({ appId: "a", name: "Budget", description: "Quarterly FORECAST", updatedAt: "2026-12-03", viewCount: 5, manifest: { tools: ["sf_find"] }, grantedTools: 1 }),
  appFixture({ appId: "b", name: "atlas", updatedAt: "2026-12-05", viewCount: 50, manifest: { tools: ["jira_x"] } }),
  appFixture({ appId: "c", name: "Cards", updatedAt: "2026-12-04", viewCount: 1, notForMe: true }),
  appFixture({ appId: "p1", name: "Team Links", tier: "mife", updatedAt: "2026-12-01", viewCount: 0 }),
  appFixture({ appId: "p2", name: "Team Pulse", tier: "mife", updatedAt: "2026-12-02", viewCount: 0 }),
  appFixture({ appId: "d", name: "Deck", updatedAt: "2026-12-06", viewCount: 9, notForMe: true, manifest: { tools: [], llm: true } }),
];
const base: ListView = { tab: "org", search: "", connectedOnly: false, needsApproval: false, sort: "updated" };
const ids = (view: Partial<ListView>) => visibleApps(catalog, { ...base, ...view }).map((app) => app.appId);

describe("the visible list", () => {
  it.each<[Partial<ListView>, string[]]>([
    [{}, ["b", "a", "p2", "p1", "d", "c"]],
    [{ sort: "name" }, ["atlas", "Budget", "Team Links", "Team Pulse", "Cards", "Deck"].map((name) => catalog.find((app) => app.name === name)!.appId)],
    // Platform apps first even unopened, newest first; then the rest by opens; not-for-me last.
    [{ sort: "opens" }, ["p2", "p1", "b", "a", "d", "c"]],
    [{ tab: "platform" }, ["p2", "p1"]],
    [{ search: "  forecast " }, ["a"]],
    [{ search: "TEAM" }, ["p2", "p1"]],
    [{ connectedOnly: true }, ["b", "a", "p2", "p1", "d"]],
    [{ needsApproval: true }, ["b", "d"]],
    [{ needsApproval: true, connectedOnly: true, search: "de" }, ["d"]],
  ])("%j shows %j", (view, expected) => {
    expect(ids(view)).toEqual(expected);
  });

  it("counts apps waiting on approval within the tab's own list", () => {
    expect(waitingOnApproval(catalog, "org")).toBe(2);
    expect(waitingOnApproval(catalog, "platform")).toBe(0);
  });
});
