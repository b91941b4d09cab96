import { describe, expect, it } from "vitest";
import { appsRoute } from "./appRoute";

const ID = "0f8e2d4c-6b1a-4c3e-9d7f-5a2b8c1e6d40";

describe("apps module routing", () => {
  it.each([
    [`/apps/${ID}`, { kind: "app", appId: ID, draft: false }],
    [`/apps/${ID}/draft`, { kind: "app", appId: ID, draft: true }],
    [`/APPS/${ID.toUpperCase()}/Draft`, { kind: "app", appId: ID, draft: true }],
    [`/apps/${ID}/`, { kind: "catalog" }],
    [`/apps/${ID}/draft/x`, { kind: "catalog" }],
    [`/apps/${ID.slice(0, -1)}`, { kind: "catalog" }],
    [`/apps/${ID.replace(/-/g, "")}`, { kind: "catalog" }],
    [`/apps/${ID.slice(0, -1)}g`, { kind: "catalog" }],
    ["/apps/team-links", { kind: "catalog" }],
    ["/apps/governance", { kind: "governance" }],
    ["/Apps/Governance", { kind: "governance" }],
    ["/apps", { kind: "catalog" }],
  ])("%s", (pathname, route) => {
    expect(appsRoute(pathname)).toEqual(route);
  });
});
