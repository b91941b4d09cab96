import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppSource } from "../../client/appSource";
import type { AppDetail, AppMember } from "../../client/appSummary";
import type { AppsClient } from "../../client/appsClient";
import { appFixture } from "../../testing/appFixture";
import { fakeDeps } from "../../testing/fakeDeps";
import { Dock, type DockProps } from "./Dock";

const source = (version: number, tag = "v" + version): AppSource => ({
  version,
  cdnBase: "https://127.0.0.1:47803/apps/x/" + tag + "/",
  entryPath: "index.html",
  files: null,
});

const member: AppMember = { oid: "bo", role: "viewer", name: "Bo Ek", principalType: "user" };

function detailOf(change: Partial<AppDetail> = {}, app: Record<string, unknown> = {}): AppDetail {
  return { app: appFixture({ latestVersion: 3, ...app }), callerRole: "owner", members: [], draft: null, broken: null, ...change };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

function renderDock(apps: Partial<AppsClient>, props: Partial<DockProps> = {}) {
  const deps = fakeDeps({ accessRequests: vi.fn(async () => []), ...apps });
  const onPreviewSource = vi.fn();
  const onRefreshed = vi.fn();
  render(
    <Dock
      deps={deps}
      appId={appFixture().appId}
      detail={detailOf()}
      source={source(3)}
      openDraft={false}
      onPreviewSource={onPreviewSource}
      onRefreshed={onRefreshed}
      storage={null}
      {...props}
    />,
  );
  return { deps, onPreviewSource, onRefreshed };
}

const tab = () => screen.getByRole("button", { name: /^App controls — / });
const press = (key: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  act(() => void window.dispatchEvent(event));
  return event;
};

afterEach(cleanup);

describe("dock keys", () => {
  it("toggles with Control or Command and '.', moving focus to the menu and back to the tab", () => {
    renderDock({});
    expect(tab().getAttribute("title")).toBe("App controls · ⌘.");
    expect(press(".", { ctrlKey: true }).defaultPrevented).toBe(true);
    const menu = screen.getByRole("region", { name: "App controls — Quarter Close" });
    expect(document.activeElement).toBe(menu);
    press(".", { metaKey: true });
    expect(screen.queryByRole("region", { name: /^App controls/ })).toBeNull();
    expect(document.activeElement).toBe(tab());
    expect(press(".").defaultPrevented).toBe(false);
    expect(screen.queryByRole("region", { name: /^App controls/ })).toBeNull();
  });

  it("closes the remove confirmation on Escape before the menu", () => {
    renderDock({});
    fireEvent.click(tab());
    fireEvent.click(screen.getByRole("button", { name: "Remove app" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
    press("Escape");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByRole("region", { name: /^App controls/ })).toBeTruthy();
    press("Escape");
    expect(screen.queryByRole("region", { name: /^App controls/ })).toBeNull();
  });
});

describe("dock previews", () => {
  const withDraft = detailOf({ draft: { revision: 2, updatedBy: "owner", updatedAt: "2027-01-02T10:00:00Z" } });

  it("shows only the latest request's answer, and Back to latest returns the frame to the page's source", async () => {
    const draft = deferred<AppSource>();
    const older = deferred<AppSource>();
    const { onPreviewSource } = renderDock(
      {
        draftSource: vi.fn(() => draft.promise),
        source: vi.fn(() => older.promise),
        versions: vi.fn(async () => [{ version: 1, createdByOid: "owner", createdByName: "Ada", createdAt: "" }]),
      },
      { detail: withDraft },
    );
    fireEvent.click(tab());
    fireEvent.click(screen.getByRole("button", { name: "Preview" }));
    fireEvent.click(screen.getByRole("button", { name: /^Versions/ }));
    const versions = screen.getByRole("dialog", { name: "Version history" });
    fireEvent.click(await within(versions).findByRole("button", { name: "Preview" }));
    await act(async () => older.resolve(source(1)));
    await act(async () => draft.resolve(source(4, "draft/r2")));
    expect(onPreviewSource.mock.calls).toEqual([[source(1)]]);
    fireEvent.keyDown(versions, { key: "Escape" });
    expect(screen.getByText("Viewing v1. Everyone else is opening the newest one.")).toBeTruthy();
    expect(screen.getByText("v1", { selector: ".apps-dock__version" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Back to latest" }));
    expect(onPreviewSource).toHaveBeenLastCalledWith(null);
    expect(screen.getByText("v3", { selector: ".apps-dock__version" })).toBeTruthy();
  });

  it("turns a failed draft read into an alert that Dismiss hides until the alerts change", async () => {
    renderDock({ draftSource: vi.fn(async () => Promise.reject(new Error("gateway error: 500"))) }, { detail: withDraft, openDraft: true });
    expect(await screen.findByText("Could not load the draft.")).toBeTruthy();
    expect(tab().getAttribute("aria-label")).toBe("App controls — Something needs attention");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByText("Could not load the draft.")).toBeNull();
    expect(tab().getAttribute("aria-label")).toBe("App controls — Something needs attention");
  });
});

describe("dock draft block", () => {
  const draft = { revision: 3, updatedBy: "owner", updatedAt: "2027-01-02T10:00:00Z" };

  it("publishes, then hands the page the re-read detail and source and drops the preview", async () => {
    const published = detailOf({}, { latestVersion: 4 });
    const { deps, onRefreshed, onPreviewSource } = renderDock(
      {
        draftSource: vi.fn(async () => source(4, "draft/r3")),
        publishDraft: vi.fn(async () => undefined),
        get: vi.fn(async () => published),
        source: vi.fn(async () => source(4)),
      },
      { detail: detailOf({ draft, members: [member] }), openDraft: true },
    );
    await act(async () => undefined);
    expect(onPreviewSource).toHaveBeenLastCalledWith(source(4, "draft/r3"));
    fireEvent.click(tab());
    fireEvent.click(screen.getByRole("button", { name: "Give this 1 person the changes" }));
    await act(async () => undefined);
    expect(deps.apps.publishDraft).toHaveBeenCalledWith(published.app.appId);
    expect(onRefreshed).toHaveBeenCalledWith(published, source(4));
    expect(onPreviewSource).toHaveBeenLastCalledWith(null);
  });

  it("asks before throwing the changes away and shows the gateway's reason when it fails", async () => {
    const { deps } = renderDock(
      { discardDraft: vi.fn(async () => Promise.reject(new Error("the draft is locked"))) },
      { detail: detailOf({ draft }) },
    );
    fireEvent.click(tab());
    fireEvent.click(screen.getByRole("button", { name: "Throw the changes away" }));
    expect(screen.getByText(/ 2 saved changes are deleted with it\.$/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Keep the changes" }));
    expect(deps.apps.discardDraft).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Throw the changes away" }));
    fireEvent.click(screen.getByRole("button", { name: "Yes, throw them away" }));
    expect(await screen.findByText("the draft is locked")).toBeTruthy();
  });
});

describe("dock rows", () => {
  it("blocks removal while one other person has access", () => {
    renderDock({}, { detail: detailOf({ members: [member] }) });
    fireEvent.click(tab());
    const row = screen.getByRole("button", { name: /^Remove app/ });
    expect(row.textContent).toContain("1 other person has access to this app. Remove their access before removing the app.");
    fireEvent.click(row);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("shows only a viewer's rows", () => {
    renderDock({}, { detail: detailOf({ callerRole: "viewer" }, { visibility: "org" }) });
    fireEvent.click(tab());
    const rows = screen.getAllByRole("listitem").map((item) => item.textContent);
    expect(rows).toEqual(["Versions 3", "Hide the control ⌘."]);
  });

  it("saves only changed details and leaves Save off for trailing spaces", async () => {
    const saved = appFixture({ name: "Quarter Close", description: "Closes books" });
    const { deps, onRefreshed } = renderDock({ updateDetails: vi.fn(async () => saved) });
    fireEvent.click(tab());
    fireEvent.click(screen.getByRole("button", { name: "Edit details" }));
    const save = screen.getByRole("button", { name: "Save" });
    fireEvent.change(screen.getByRole("textbox", { name: "Name" }), { target: { value: "Quarter Close  " } });
    expect(save.hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByRole("textbox", { name: "Description" }), { target: { value: "Closes books" } });
    fireEvent.click(save);
    await act(async () => undefined);
    expect(deps.apps.updateDetails).toHaveBeenCalledWith(saved.appId, { description: "Closes books" });
    expect(onRefreshed.mock.calls[0]![0].app.description).toBe("Closes books");
  });

  it("lets a person who asked for access in with the share add", async () => {
    const share = vi.fn(async () => undefined);
    renderDock({
      accessRequests: vi.fn(async () => [{ oid: "cy", name: "Cy Berg", requestedAt: "2027-01-03T08:00:00Z" }]),
      share,
      get: vi.fn(async () => detailOf({ members: [member] })),
    });
    fireEvent.click(tab());
    fireEvent.click(await screen.findByRole("button", { name: "Let Cy Berg in" }));
    await act(async () => undefined);
    expect(share).toHaveBeenCalledWith(appFixture().appId, { add: [{ oid: "cy", role: "viewer" }] });
    expect(screen.queryByText("Cy Berg")).toBeNull();
  });
});
