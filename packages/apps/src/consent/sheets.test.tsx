import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppManifest } from "../client/appSummary";
import { ConsentSheet } from "./ConsentSheet";
import { createGrantsClient } from "./grantsClient";
import { keptAfterRemoval, PermissionsSheet, permissionsSummary, UNCONFIRMED_REMOVAL } from "./PermissionsSheet";

const APP = "0e7d4c2a-6b1f-4a93-8d25-7c3e9f1b5a64";
const TOOLS = [
  { name: "jira_search_issues", tier: "read", description: "Jira: Finds issues. Any project." },
  { name: "jira_get_issue", tier: "read" },
  { name: "jira_create_issue", tier: "write", title: "Create Jira issue" },
];

interface GatewayOptions {
  held?: string[];
  /** Method whose next calls fail, e.g. "POST" or "GET". */
  failing?: (method: string, calls: string[]) => boolean;
  /** Names a DELETE leaves in place, as a gateway that did not really remove them. */
  sticky?: string[];
}

// A gateway that merges on POST and clears on DELETE, answering the tool list on /chat/tools.
function gateway({ held = [], failing = () => false, sticky = [] }: GatewayOptions = {}) {
  const grants = new Set(held);
  const calls: string[] = [];
  const client = createGrantsClient({
    async requestJson<T>(method: string, path: string, body?: unknown): Promise<T> {
      if (path === "/chat/tools") return { tools: TOOLS } as T;
      calls.push(method + (method === "POST" ? " " + (body as { tools: string[] }).tools.join(",") : ""));
      if (failing(method, calls)) throw new Error("gateway error: 502");
      if (method === "POST") for (const name of (body as { tools: string[] }).tools) grants.add(name);
      if (method === "DELETE") for (const name of [...grants]) if (!sticky.includes(name)) grants.delete(name);
      return { grants: [...grants].sort() } as T;
    },
  });
  return { client, calls, held: () => [...grants].sort() };
}

const jira: AppManifest = { tools: ["jira_search_issues", "jira_get_issue", "jira_create_issue", "zoom_x"], llm: true, dataAdmins: null };
const box = (name: RegExp | string) => screen.getByRole("checkbox", { name });

describe("consent sheet", () => {
  afterEach(cleanup);

  function renderConsent(manifest: AppManifest, options?: GatewayOptions) {
    const fake = gateway(options);
    const onAllowed = vi.fn();
    const onDismissed = vi.fn();
    const missing = { tools: manifest.tools, model: manifest.llm, editorsData: manifest.dataAdmins === "editors" };
    render(<ConsentSheet grants={fake.client} appId={APP} appName="Triage" manifest={manifest} missing={missing} onAllowed={onAllowed} onDismissed={onDismissed} />);
    return { ...fake, onAllowed, onDismissed };
  }

  it("lays out sections and groups with their sentences, badges and notes", async () => {
    renderConsent(jira);
    await screen.findByRole("region", { name: "Looks at things" });
    expect(screen.getByRole("dialog", { name: "Triage wants to act as you:" })).toBeTruthy();
    const sections = screen.getAllByRole("region").map((section) => section.getAttribute("data-section"));
    expect(sections).toEqual(["read", "change", "model"]);

    const read = within(screen.getByRole("region", { name: "Looks at things" }));
    expect(read.getByText("Looks at Jira as you. It sees only what your own account can see, and changes nothing.")).toBeTruthy();
    expect(read.getByText("2 read")).toBeTruthy();
    expect(read.getByText("Finds issues")).toBeTruthy();
    expect(read.getByRole("button", { name: "Hide what Jira looks at" }).getAttribute("aria-expanded")).toBe("true");

    const change = within(screen.getByRole("region", { name: "Changes things other people will see" }));
    expect(change.getByText("Orvia cannot promise these only look.")).toBeTruthy();
    expect(change.getAllByText("Can write")).toHaveLength(2);
    expect(change.getAllByText("Not verified")).toHaveLength(2);
    expect(change.getByText(/^Nobody at Brinwell has checked this one yet/)).toBeTruthy();
    fireEvent.click(change.getByRole("button", { name: "Hide what Zoom changes" }));
    expect(change.getByRole("button", { name: "Show what Zoom changes" }).getAttribute("aria-expanded")).toBe("false");
    expect(change.queryByText("zoom_x")).toBeNull();

    expect(within(screen.getByRole("region", { name: "Uses the Orvia model" })).getByText("AI completions")).toBeTruthy();
    expect(screen.getByText("Applies to you only")).toBeTruthy();
  });

  it("ticks a group partly, then wholly, and sends exactly the ticked names", async () => {
    const manifest: AppManifest = { tools: ["jira_search_issues", "jira_get_issue", "jira_current_user", "ms_mail_read"], llm: true, dataAdmins: null };
    const { calls, onAllowed } = renderConsent(manifest);
    await screen.findByRole("region", { name: "Looks at things" });
    const group = box("Jira") as HTMLInputElement;
    const allow = () => screen.getByRole("button", { name: /^Allow/ }) as HTMLButtonElement;
    expect(allow().disabled).toBe(true);
    expect(allow().textContent).toBe("Allow");
    expect(screen.getByText("Nothing allowed yet. Tick only what you want.")).toBeTruthy();

    fireEvent.click(box(/jira_get_issue/));
    expect([group.checked, group.indeterminate]).toEqual([false, true]);
    expect(screen.getByText("1 thing allowed. The app will tell you what it cannot do.")).toBeTruthy();
    fireEvent.click(group);
    expect([group.checked, group.indeterminate]).toEqual([true, false]);
    expect((box(/jira_current_user/) as HTMLInputElement).checked).toBe(true);
    fireEvent.click(box(/llm:complete/));
    expect(allow().textContent).toBe("Allow these 4");
    expect(screen.getByText("4 things allowed. The app will tell you what it cannot do.")).toBeTruthy();

    fireEvent.click(allow());
    await waitFor(() => expect(onAllowed).toHaveBeenCalledWith(["Jira", "Orvia AI"]));
    expect(calls).toEqual(["POST jira_search_issues,jira_get_issue,jira_current_user,llm:complete"]);
  });

  it("keeps the sheet with its message when the save fails, and Not now dismisses", async () => {
    const { onAllowed, onDismissed } = renderConsent(jira, { failing: (method) => method === "POST" });
    await screen.findByRole("region", { name: "Looks at things" });
    fireEvent.click(box(/jira_get_issue/));
    fireEvent.click(screen.getByRole("button", { name: "Allow these 1" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Could not save your choice.");
    expect(onAllowed).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Not now" }));
    expect(onDismissed).toHaveBeenCalledTimes(1);
  });

  it("takes Escape as a dismissal", async () => {
    const { onDismissed } = renderConsent(jira);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onDismissed).toHaveBeenCalledTimes(1);
  });
});

describe("App permissions sheet", () => {
  afterEach(cleanup);

  function renderPermissions(options: GatewayOptions, manifest: AppManifest = jira) {
    const fake = gateway(options);
    const onChanged = vi.fn();
    const onClose = vi.fn();
    render(<PermissionsSheet grants={fake.client} appId={APP} appName="Triage" manifest={manifest} onChanged={onChanged} onClose={onClose} />);
    return { ...fake, onChanged, onClose };
  }
  const save = () => fireEvent.click(screen.getByRole("button", { name: "Save" }));

  it("keeps every checkbox disabled until the grants arrive, then ticks what is held", async () => {
    renderPermissions({ held: ["jira_get_issue", "llm:complete"] });
    expect((box(/jira_get_issue/) as HTMLInputElement).disabled).toBe(true);
    expect(await screen.findByText("Allowed 2 of 5")).toBeTruthy();
    expect(screen.getByRole("dialog", { name: "What Triage may do as you:" })).toBeTruthy();
    expect((box(/jira_get_issue/) as HTMLInputElement).checked).toBe(true);
    expect((box(/jira_create_issue/) as HTMLInputElement).disabled).toBe(false);
    expect(screen.getByRole("button", { name: "Hide Jira details" })).toBeTruthy();
    fireEvent.click(box(/zoom_x/));
    expect(screen.getByText("Allowed 3 of 5")).toBeTruthy();
  });

  it("offers Try again when the grants cannot be read, and warns before revoking blind", async () => {
    const { calls, onChanged, onClose } = renderPermissions({ failing: (method, sent) => method === "GET" && sent.length === 1 });
    expect((await screen.findByRole("alert")).textContent).toContain("Could not load your access.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Revoke all" }));
    expect(screen.getByText("Orvia could not read your current access, so this will clear every capability this app holds for you.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Keep my access" }));

    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Allowed 0 of 5")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Revoke all" }));
    expect(screen.queryByText(/could not read your current access/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Yes, revoke everything" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(calls).toEqual(["GET", "GET", "DELETE"]);
  });

  it.each<[string, GatewayOptions, string[], string[], string | null]>([
    ["an addition is one POST and closes", { held: ["jira_get_issue"] }, ["jira_create_issue"], ["GET", "POST jira_get_issue,jira_create_issue"], null],
    ["an unticked grant is cleared, the rest sent, and read back", { held: ["jira_get_issue", "llm:complete"] }, ["jira_get_issue"], ["GET", "DELETE", "POST llm:complete", "GET"], null],
    [
      "a removal the gateway kept is named",
      { held: ["jira_get_issue", "jira_create_issue", "llm:complete"], sticky: ["jira_create_issue"] },
      ["jira_get_issue", "jira_create_issue"],
      ["GET", "DELETE", "POST llm:complete", "GET"],
      keptAfterRemoval(["jira_create_issue"]),
    ],
    [
      "a removal that cannot be read back says so",
      { held: ["jira_get_issue"], failing: (method, sent) => method === "GET" && sent.length > 1 },
      ["jira_get_issue"],
      ["GET", "DELETE", "GET"],
      UNCONFIRMED_REMOVAL,
    ],
    ["a failed send", { held: ["jira_get_issue"], failing: (method) => method === "DELETE" }, ["jira_get_issue"], ["GET", "DELETE"], "Could not save your access."],
  ])("%s", async (_, options, clicks, calls, message) => {
    const fake = renderPermissions(options);
    await screen.findByText(/^Allowed/);
    for (const name of clicks) fireEvent.click(box(new RegExp(name)));
    save();
    await waitFor(() => expect(fake.calls).toEqual(calls));
    await waitFor(() => expect(fake.onChanged).toHaveBeenCalledTimes(1));
    if (message === null) {
      await waitFor(() => expect(fake.onClose).toHaveBeenCalled());
    } else {
      expect((await screen.findByRole("alert")).textContent).toBe(message);
      expect(fake.onClose).not.toHaveBeenCalled();
    }
  });
});

describe("App permissions summary", () => {
  it.each<[AppManifest, string]>([
    [{ tools: ["a_x", "b_y"], llm: true, dataAdmins: null }, "2 tools · 1 model"],
    [{ tools: ["a_x"], llm: false, dataAdmins: "editors" }, "1 tool"],
    [{ tools: [], llm: true, dataAdmins: null }, "1 model"],
  ])("%j reads %s", (manifest, summary) => {
    expect(permissionsSummary(manifest)).toBe(summary);
  });
});
