import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeFetch, json, type RecordedRequest } from "../../../sdk/src/testing/fakeFetch";
import { createAgentsClient } from "../client/agentsClient";
import { createInboxClient, createWatchesClient, createWorkspaceAgentsClient } from "../client/optionalClients";
import { AgentsApp } from "./AgentsApp";
import type { AgentsDeps } from "./deps";

const BASE = "https://gw.example";
const PUBLISHED = "0b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";
const TYPED = "1b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";

const AGENTS = [
  {
    id: PUBLISHED,
    name: "Weekly digest",
    description: "Sums up the week",
    status: "published",
    draft: { name: "Renamed digest" },
    toolAllowlist: ["jira_search", "slack_send_message", "sf_query", "ms_mail_send"],
  },
  {
    id: TYPED,
    name: "Intake",
    description: "Files requests",
    status: "published",
    inputSchema: { properties: { when: { type: "string", format: "date" } }, required: ["when"] },
    toolScope: { mode: "none" },
  },
];

type Routes = Record<string, (request: RecordedRequest) => Response>;

function setup(routes: Routes, { cachedProfile = true }: { cachedProfile?: boolean } = {}) {
  const fake = fakeFetch((request) => {
    const path = request.url.slice(BASE.length);
    const route = routes[`${request.method} ${path}`] ?? routes[`${request.method} ${path.split("?")[0]}`];
    return route ? route(request) : json(404, { error: "not here" });
  });
  const options = { gatewayBaseUrl: BASE, auth: { getToken: () => "tok" }, fetchImpl: fake.fetchImpl };
  const bounce = vi.fn();
  const deps: AgentsDeps = {
    gatewayBaseUrl: BASE,
    agents: createAgentsClient(options),
    inbox: createInboxClient(options),
    watches: createWatchesClient(options),
    workspace: createWorkspaceAgentsClient(options),
    gateway: {
      getProfile: async () => {
        const answer = (routes["GET /api/me"] ?? (() => json(200, { displayName: "Ada" })))({} as RecordedRequest);
        if (answer.status === 401) throw new (await import("@orvia-studio/sdk")).GatewayAuthError();
        return answer.json();
      },
      imageUrl: (id) => `${BASE}/api/images/${id}`,
    },
    loadMarkdown: async () => ({ text }) => <p data-testid="markdown">{text}</p>,
    bounce,
    readCachedProfile: () => (cachedProfile ? "{}" : null),
    now: () => Date.parse("2027-01-03T12:00:00Z"),
  };
  render(<AgentsApp deps={deps} />);
  return { calls: fake.calls, bounce };
}

const galleryRoutes: Routes = {
  "GET /chat/agents": () => json(200, { agents: AGENTS }),
  "GET /chat/agent-runs/summary": () => json(200, { summaries: [{ agentId: PUBLISHED, totalRuns: 3 }] }),
  "GET /chat/agent-runs/needs-attention": () => json(200, { runs: [] }),
};

beforeEach(() => window.history.replaceState(null, "", "/agents"));
afterEach(cleanup);

describe("agents module", () => {
  it("lists a renamed published agent under its published name with the Draft badge, marks and fact", async () => {
    setup(galleryRoutes);
    const row = (await screen.findByText("Weekly digest")).closest("li")!;
    expect(within(row).getByText("Draft")).toBeTruthy();
    expect(within(row).getByText("+1")).toBeTruthy();
    expect(within(row).getByText("3 runs")).toBeTruthy();
    expect(row.querySelector("[aria-label]")!.getAttribute("aria-label")).toBe(
      "Weekly digest, Manual, 3 runs, has unpublished changes, connects to Jira, Slack, Salesforce, Microsoft 365",
    );
    expect(screen.queryByText("Renamed digest")).toBeNull();
    expect(screen.getAllByRole("link", { name: "Use template" }).map((link) => link.getAttribute("href"))).toEqual([
      "/agents/new?template=scheduled-digest-slack",
      "/agents/new?template=stale-ticket-nudge",
      "/agents/new?template=call-insights-jira",
    ]);
    const soon = screen.getByRole("button", { name: "soon" });
    expect((soon as HTMLButtonElement).disabled).toBe(true);
    expect(soon.closest("li")!.getAttribute("title")).toBe("Form triggers are not available yet");
  });

  it("hides the inbox, watches and shared buttons when those features answer 404", async () => {
    setup(galleryRoutes);
    await screen.findByText("Weekly digest");
    const header = screen.getByRole("navigation", { name: "Agents" });
    expect(within(header).getAllByRole("link").map((link) => link.textContent)).toEqual(["Company agents", "New agent"]);
  });

  it("shows the feature buttons and the inbox count when they answer", async () => {
    setup({
      ...galleryRoutes,
      "GET /chat/inbox/items": () => json(200, { items: [{ id: "a" }, { id: "b" }], nextOffset: 2 }),
      "GET /chat/watches": () => json(200, { watches: [] }),
      "GET /chat/agents?scope=workspace": () => json(200, { agents: [{ id: PUBLISHED, role: "owner" }] }),
    });
    expect(await screen.findByRole("link", { name: "Open inbox (2+)" })).toBeTruthy();
    const header = screen.getByRole("navigation", { name: "Agents" });
    await waitFor(() =>
      expect(within(header).getAllByRole("link").map((link) => link.textContent)).toEqual([
        "Shared with me",
        "Company agents",
        "Inbox",
        "Watches",
        "New agent",
      ]),
    );
  });

  it("filters by name or description and says when nothing matches", async () => {
    setup(galleryRoutes);
    await screen.findByText("Weekly digest");
    const search = screen.getByRole("searchbox", { name: "Search by name or job" });
    await userEvent.type(search, "FILES");
    expect(screen.queryByText("Weekly digest")).toBeNull();
    expect(screen.getByText("Intake")).toBeTruthy();
    await userEvent.type(search, "zzz");
    expect(screen.getByText("No agents match your search.")).toBeTruthy();
  });

  it("answers an address that cannot be an agent id without sending any agent request", async () => {
    window.history.replaceState(null, "", "/agents/abc?tab=runs");
    const { calls } = setup(galleryRoutes);
    expect(await screen.findByText("That agent no longer exists.")).toBeTruthy();
    expect(calls.filter((call) => call.url.includes("abc"))).toEqual([]);
  });

  it("bounces to sign-in when the profile answers 401, even with a cached profile", async () => {
    const { bounce } = setup({ ...galleryRoutes, "GET /api/me": () => json(401, {}) });
    expect(await screen.findByText("Sign in to manage your agents.")).toBeTruthy();
    expect(bounce).toHaveBeenCalledTimes(1);
  });

  it("holds the surface back when the profile is empty and nothing is cached", async () => {
    setup({ ...galleryRoutes, "GET /api/me": () => json(200, {}) }, { cachedProfile: false });
    expect(await screen.findByRole("heading", { name: "Agents is not available right now" })).toBeTruthy();
  });

  it("moves between views with pushState and back with popstate, announcing each title", async () => {
    const titles: string[] = [];
    window.addEventListener("orvia:title", (event) => titles.push((event as CustomEvent<string>).detail));
    setup(galleryRoutes);
    await userEvent.click(await screen.findByText("Intake"));
    expect(window.location.pathname).toBe(`/agents/${TYPED}`);
    expect(await screen.findByRole("heading", { name: "Intake" })).toBeTruthy();
    window.history.back();
    expect(await screen.findByText("Weekly digest")).toBeTruthy();
    expect(titles).toEqual(["Agents", "Intake", "Agents"]);
  });

  it("runs a typed agent: validates, shows the gateway's field errors, then follows the run to its output", async () => {
    window.history.replaceState(null, "", `/agents/${TYPED}`);
    let starts = 0;
    setup({
      ...galleryRoutes,
      "GET /chat/agents?scope=workspace": () => json(200, { agents: [] }),
      [`POST /chat/agents/${TYPED}/run`]: () =>
        ++starts === 1
          ? json(400, { error: "Some inputs are not valid.", fields: [{ field: "when", message: "bad format" }] })
          : json(202, { runId: "run-1" }),
      "GET /chat/agent-runs/run-1?wait=25": () =>
        json(200, { runId: "run-1", agentId: TYPED, status: "succeeded", stepCount: 1, result: { text: "**Done**" } }),
    });
    const date = await screen.findByLabelText("when");
    await userEvent.click(screen.getByRole("button", { name: "Run" }));
    expect(screen.getByText("This is required.")).toBeTruthy();
    expect(starts).toBe(0);
    await userEvent.type(date, "2024-02-29");
    await userEvent.click(screen.getByRole("button", { name: "Run" }));
    expect(await screen.findByText("This is not in the right format.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Run" }));
    expect(await screen.findByText("Run finished.")).toBeTruthy();
    expect((await screen.findByTestId("markdown")).textContent).toBe("**Done**");
    expect(screen.getByRole("link", { name: "Open in run log" }).getAttribute("href")).toBe(
      `/agents/${TYPED}?tab=runs&run=run-1`,
    );
  });

  it("retries a draft test with the same prepared body, then restores the capture after a reload", async () => {
    window.history.replaceState(null, "", `/agents/${TYPED}?tab=settings`);
    const run = {
      runId: "4b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b",
      agentId: TYPED,
      revisionId: "5b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b",
      behaviorHash: "b".repeat(64),
      mode: "fixture",
      status: "running",
      threadId: null,
      inputs: { when: "2024-02-29" },
      inputSchema: AGENTS[1]!.inputSchema,
      matchesCurrentDraft: true,
      currentDraftVersion: 1,
    };
    let latest: Response = json(404, {});
    const posts: string[] = [];
    const routes: Routes = {
      ...galleryRoutes,
      "GET /chat/authoring-capabilities": () => json(200, { schemaVersion: 1, draftRunV1: true, draftRunRestoreV1: true }),
      [`GET /chat/agents/${TYPED}/test-runs/latest`]: () => latest.clone(),
      [`POST /chat/agents/${TYPED}/test-runs`]: (request) => {
        posts.push(request.body!);
        return posts.length === 1 ? json(409, { code: "not_in_the_table" }) : json(202, { run });
      },
    };
    setup(routes);
    await userEvent.type(await screen.findByLabelText("when"), "2024-02-29");
    await userEvent.click(screen.getByRole("button", { name: "Test draft" }));
    expect(await screen.findByText("Draft testing is unavailable. Try again after checking the saved draft.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Retry test" }));
    expect(await screen.findByText("Test started")).toBeTruthy();
    expect(posts).toHaveLength(2);
    expect(posts[1]).toBe(posts[0]);
    expect(JSON.parse(posts[0]!)).toMatchObject({ mode: "fixture", inputs: { when: "2024-02-29" } });

    cleanup();
    latest = json(200, { run });
    setup(routes);
    expect(await screen.findByText("Test details")).toBeTruthy();
    expect(screen.getByText(run.runId)).toBeTruthy();
    expect(screen.getByText("2024-02-29")).toBeTruthy();
  });
});
