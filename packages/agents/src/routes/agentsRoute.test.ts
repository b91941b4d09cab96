import { describe, expect, it } from "vitest";
import { parseAgentsRoute, viewTitle } from "./agentsRoute";

const ID = "0B7F3C1E-2a4d-4e6f-9b7a-1c2d3e4f5a6b";

describe("agents routes", () => {
  it.each([
    ["/agents", "", { kind: "gallery" }],
    ["/agents/", "", { kind: "gallery" }],
    ["/agents", "?catalog=company", { kind: "catalog", catalog: "company" }],
    ["/agents", "?catalog=shared", { kind: "catalog", catalog: "shared" }],
    ["/agents", "?catalog=other", { kind: "gallery" }],
    ["/agents/inbox", "", { kind: "inbox" }],
    ["/agents/watches/", "", { kind: "watches" }],
    ["/agents/new", "?template=weekly-digest", { kind: "new", template: "weekly-digest", blankForm: false }],
    ["/agents/new", "?form=1", { kind: "new", template: null, blankForm: true }],
    [`/agents/${ID}`, "?tab=settings", { kind: "editor", agentId: ID, tab: "settings", runId: null }],
    [`/agents/${ID}`, "?tab=runs&run=r1", { kind: "editor", agentId: ID, tab: "runs", runId: "r1" }],
    [`/agents/${ID}`, "?tab=other", { kind: "home", agentId: ID, share: false, section: null }],
    [`/agents/${ID}/`, "?share=1&section=memory", { kind: "home", agentId: ID, share: true, section: "memory" }],
    [`/agents/${ID}`, "?section=bogus", { kind: "home", agentId: ID, share: false, section: null }],
    ["/agents/abc", "?tab=other", { kind: "missing" }],
    ["/agents/abc", "?tab=runs", { kind: "missing" }],
    [`/agents/${ID}/runs`, "", { kind: "missing" }],
    ["/agents/..", "", { kind: "missing" }],
  ])("%s%s", (path, search, view) => {
    expect(parseAgentsRoute(path, search).view).toEqual(view);
  });

  it("opens quick create on any route with create=1", () => {
    expect(parseAgentsRoute("/agents", "?create=1").create).toBe(true);
    expect(parseAgentsRoute(`/agents/${ID}`, "?create=1&tab=runs").create).toBe(true);
    expect(parseAgentsRoute("/agents", "?create=0").create).toBe(false);
  });

  it.each([
    [{ kind: "catalog", catalog: "company" } as const, null, "Company agents"],
    [{ kind: "catalog", catalog: "shared" } as const, null, "Shared with me"],
    [{ kind: "new", template: null, blankForm: false } as const, null, "New agent"],
    [{ kind: "home", agentId: ID, share: false, section: null } as const, "Digest", "Digest"],
    [{ kind: "editor", agentId: ID, tab: "runs", runId: null } as const, null, "Agent"],
    [{ kind: "gallery" } as const, null, "Agents"],
  ])("title of %j", (view, name, title) => {
    expect(viewTitle(view, name)).toBe(title);
  });
});
