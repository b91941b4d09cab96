import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppsClient } from "../client/appsClient";
import { detailFixture } from "../testing/appFixture";
import { fakePageDeps } from "../testing/fakePageDeps";
import { AppPage } from "./AppPage";
import { CreatedCard } from "./CreatedCard";

const ID = "5e0c2a47-8b1d-4f93-a6e2-7d4c1b9f3a20";
const SOURCE = { version: 1, cdnBase: `https://artifacts.example/apps/${ID}/v1/`, entryPath: "index.html", files: null };

function openCreated(app: Record<string, unknown>, rest: Record<string, unknown> = {}, apps: Partial<AppsClient> = {}) {
  const deps = fakePageDeps({ get: async () => detailFixture({ appId: ID, ...app }, rest), source: async () => SOURCE, ...apps });
  render(<AppPage deps={deps} appId={ID} draft={false} created />);
  return deps;
}

const confirm = () => screen.getByRole("button", { name: /^(Save it|Put it in the Apps list|Saving…)/ });

describe("the creation card", () => {
  afterEach(cleanup);

  it("replaces the frame for the owner and editors only", async () => {
    openCreated({ name: "Ledger" }, { callerRole: "editor" });
    await screen.findByRole("heading", { name: "Ledger" });
    expect(document.querySelector("iframe")).toBeNull();
    cleanup();
    openCreated({ name: "Ledger" }, { callerRole: "viewer" });
    await vi.waitFor(() => expect(document.querySelector("iframe")).not.toBeNull());
    expect(screen.queryByText("Who should be able to open it")).toBeNull();
  });

  it("waits for a choice, then saves the trimmed description and opens the app to everyone", async () => {
    const updateDetails = vi.fn(async () => detailFixture().app);
    const share = vi.fn(async () => undefined);
    const deps = openCreated({ description: "Totals", visibility: "private", updatedAt: new Date(2027, 0, 9, 12).toISOString() }, {}, { updateDetails, share });
    await screen.findByText("Right now, you are the only person who can open this. Nobody else at Brinwell can find it, open it, or know it exists. That stays true until you change it below.");
    expect(screen.getByText("Only you")).toBeTruthy();
    expect(screen.getByText("Saved Yesterday · runs as you, with your own access")).toBeTruthy();
    expect(screen.getByText("Written from what you asked for. Edit it — you know your team’s words better.")).toBeTruthy();
    expect((confirm() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Pick one to carry on")).toBeTruthy();

    const line = screen.getByRole("textbox", { name: /One line about what it does/ });
    await userEvent.clear(line);
    await userEvent.type(line, "  Month-end totals  ");
    await userEvent.click(screen.getByRole("radio", { name: "Anyone at Brinwell who looks for it" }));
    expect(screen.getByText("You can change this any time")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Put it in the Apps list" }));
    expect(updateDetails).toHaveBeenCalledWith(ID, { description: "Month-end totals" });
    expect(share).toHaveBeenCalledExactlyOnceWith(ID, { visibility: "org" });
    expect(deps.navigate).toHaveBeenCalledWith("/apps");
  });

  it("sends nothing that is already so, and blocks an over-long line", async () => {
    const share = vi.fn(async () => undefined);
    const deps = openCreated({ description: "", visibility: "private" }, {}, { share });
    await screen.findByText("Say what this does — nobody will open it without a line");
    await userEvent.click(screen.getByRole("radio", { name: "Only you, and anyone you name" }));
    const line = screen.getByRole("textbox", { name: /One line about what it does/ });
    await userEvent.click(line);
    await userEvent.paste("x".repeat(2001));
    expect(screen.getByText("That line is 1 characters too long.")).toBeTruthy();
    expect((confirm() as HTMLButtonElement).disabled).toBe(true);
    await userEvent.clear(line);
    await userEvent.click(screen.getByRole("button", { name: "Save it, just for me" }));
    expect(deps.apps.updateDetails).not.toHaveBeenCalled();
    expect(share).not.toHaveBeenCalled();
    expect(deps.navigate).toHaveBeenCalledWith("/apps");
  });

  it("keeps the card and says so when saving fails", async () => {
    const share = vi.fn(async () => Promise.reject(new Error("gateway error: 503")));
    const deps = openCreated({ visibility: "shared" }, {}, { share });
    await screen.findByText(/^The people you named can open this\./);
    await userEvent.click(screen.getByRole("radio", { name: "Only you, and anyone you name" }));
    await userEvent.click(screen.getByRole("button", { name: "Save it, just for me" }));
    expect(share).toHaveBeenCalledWith(ID, { visibility: "private" });
    expect((await screen.findByRole("alert")).textContent).toBe("Could not save that.");
    expect(deps.navigate).not.toHaveBeenCalled();
    expect(confirm().textContent).toBe("Save it, just for me");
  });

  it("opens the share dialog for the owner's named people and rereads the app after a change", async () => {
    const get = vi.fn(async () => detailFixture({ appId: ID, name: "Ledger", visibility: "private" }));
    const share = vi.fn(async () => undefined);
    openCreated({}, {}, { get, share });
    await userEvent.click(await screen.findByRole("radio", { name: "Only you, and anyone you name" }));
    await userEvent.click(screen.getByRole("button", { name: "Name the people who can open it" }));
    const dialog = await screen.findByRole("dialog", { name: "Give people access to Ledger" });
    get.mockResolvedValue(detailFixture({ appId: ID, name: "Ledger", visibility: "org" }));
    await userEvent.click(await screen.findByRole("radio", { name: /Everyone at Brinwell/ }));
    await userEvent.click(screen.getByRole("button", { name: "Yes, open it to everyone" }));
    expect(share).toHaveBeenCalledWith(ID, { visibility: "org" });
    await screen.findByText("Who can open it changed while you were here — pick again");
    expect(dialog.isConnected).toBe(true);
    expect((screen.getByRole("radio", { name: "Only you, and anyone you name" }) as HTMLInputElement).checked).toBe(false);
  });

  it("renames the app through the details dialog", async () => {
    const updateDetails = vi.fn(async () => detailFixture({ appId: ID, name: "Month-end ledger" }).app);
    openCreated({ name: "Ledger" }, {}, { updateDetails });
    await userEvent.click(await screen.findByRole("button", { name: "Rename" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit details" });
    const name = within(dialog).getByRole("textbox", { name: /Name/ });
    await userEvent.clear(name);
    await userEvent.type(name, "Month-end ledger");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(updateDetails).toHaveBeenCalledWith(ID, { name: "Month-end ledger" });
    await screen.findByRole("heading", { name: "Month-end ledger" });
  });

  it("clears a stale only-me choice when the app stops being private from outside, and not otherwise", () => {
    const deps = fakePageDeps();
    const card = (visibility: string) => (
      <CreatedCard deps={deps} detail={detailFixture({ visibility })} onRename={() => undefined} onNamePeople={() => undefined} />
    );
    const { rerender } = render(card("private"));
    screen.getByRole("radio", { name: "Only you, and anyone you name" }).click();
    rerender(card("private"));
    expect(screen.getByText("You can change this any time")).toBeTruthy();
    rerender(card("shared"));
    expect(screen.getByText("Who can open it changed while you were here — pick again")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Save it" })).toHaveProperty("disabled", true);
    screen.getByRole("radio", { name: "Anyone at Brinwell who looks for it" }).click();
    rerender(card("org"));
    expect(screen.getByText("You can change this any time")).toBeTruthy();
  });
});
