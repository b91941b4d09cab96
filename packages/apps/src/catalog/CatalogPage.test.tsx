import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { appFixture } from "../testing/appFixture";
import { fakeDeps } from "../testing/fakeDeps";
import { CatalogPage } from "./CatalogPage";

const shared = appFixture({ appId: "a1", name: "Atlas", visibility: "org", usesCount: 3 });

describe("the catalog page", () => {
  afterEach(cleanup);

  it("sends one signal per app at a time and ignores toggles while it is in flight", async () => {
    let answer: () => void = () => undefined;
    const signal = vi.fn(() => new Promise<void>((resolve) => (answer = resolve)));
    const deps = fakeDeps({ list: vi.fn(async () => [shared]), signal });
    render(<CatalogPage deps={deps} />);
    await userEvent.click(screen.getByRole("tab", { name: "All apps" }));
    const use = await screen.findByRole("button", { name: "I use this · 3" });

    await userEvent.click(use);
    expect(use.textContent).toBe("You use this · 4");
    await userEvent.click(use);
    await userEvent.click(screen.getByRole("button", { name: /^Not for me — sink Atlas/ }));
    expect(signal).toHaveBeenCalledTimes(1);
    expect(deps.apps.clearSignal).not.toHaveBeenCalled();
    expect(use.textContent).toBe("You use this · 4");

    await act(async () => answer());
    await userEvent.click(use);
    expect(deps.apps.clearSignal).toHaveBeenCalledWith("a1", "uses");
    expect(use.textContent).toBe("I use this · 3");
  });

  it("offers the sign-in bounce when the list answers unauthorized", async () => {
    const { GatewayAuthError } = await import("@orvia-studio/sdk");
    const deps = fakeDeps({ list: vi.fn(async () => Promise.reject(new GatewayAuthError())) });
    render(<CatalogPage deps={deps} />);
    await screen.findByText("Sign in to see your apps.");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(deps.bounce).toHaveBeenCalledTimes(1);
  });

  it("shows the attention banner and Review narrows to apps needing approval", async () => {
    const waiting = [
      appFixture({ appId: "w1", name: "Waits", manifest: { tools: ["jira_x"] } }),
      appFixture({ appId: "w2", name: "Also waits", manifest: { tools: [], llm: true } }),
      appFixture({ appId: "r1", name: "Ready", manifest: { tools: ["jira_x"] }, grantedTools: 1 }),
    ];
    render(<CatalogPage deps={fakeDeps({ list: vi.fn(async () => waiting) })} />);
    const banner = await screen.findByRole("status");
    expect(within(banner).getByText("2 apps are waiting on your approval")).toBeTruthy();
    await userEvent.click(screen.getByLabelText("Connected only"));
    await userEvent.click(within(banner).getByRole("button", { name: "Review" }));
    expect((screen.getByLabelText("Needs my approval") as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText("Connected only") as HTMLInputElement).checked).toBe(false);
    expect(screen.queryByText("Ready")).toBeNull();
    expect(screen.getAllByRole("tab")[0]!.textContent).toBe("My Apps 2");
  });
});
