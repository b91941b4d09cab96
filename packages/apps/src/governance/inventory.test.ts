import { describe, expect, it } from "vitest";
import { appFixture } from "../testing/appFixture";
import { governanceFigures, inventoryRows } from "./inventory";

const apps = [
  appFixture({ appId: "a", manifest: { tools: ["jira_x"] }, granteeCount: 0 }),
  appFixture({ appId: "b", manifest: { tools: ["sf_y"] }, granteeCount: 2 }),
  appFixture({ appId: "c", manifest: { tools: [], llm: true }, granteeCount: 0 }),
];

describe("the governance inventory", () => {
  it.each([
    ["all", ["a", "b", "c"]],
    ["reaches", ["a", "b"]],
    ["unapproved", ["a"]],
  ] as const)("the %s filter keeps %j", (filter, ids) => {
    expect(inventoryRows(apps, filter).map((app) => app.appId)).toEqual(ids);
  });

  it("counts apps that reach a system as a rounded share", () => {
    expect(governanceFigures(apps)).toEqual({ total: 3, reaching: 2, reachingNote: "67% of the catalog" });
    expect(governanceFigures([]).reachingNote).toBe("No apps yet");
  });
});
