import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApprovalPicker } from "./ApprovalPicker";
import { FullAccessBanner } from "./FullAccessBanner";
import { createSettingsHarness, type HarnessOptions } from "./settingsHarness";

afterEach(cleanup);

function renderPicker(options: HarnessOptions = {}) {
  const harness = createSettingsHarness(options);
  render(
    <harness.SettingsHost>
      <FullAccessBanner />
      <ApprovalPicker />
    </harness.SettingsHost>,
  );
  return { spies: harness.spies, user: userEvent.setup({ delay: null }) };
}

describe("ApprovalPicker and the full-access banner", () => {
  it("sets the level from the menu; full access shows the banner until it is dismissed", async () => {
    const { spies, user } = renderPicker();
    await user.click(screen.getByRole("button", { name: "Action approvals: Ask every time" }));
    expect(screen.getByRole("menuitemradio", { checked: true }).textContent).toContain("Recommended");
    await user.click(screen.getByRole("menuitemradio", { name: /Full access/ }));

    expect(spies.setApprovalLevel).toHaveBeenCalledExactlyOnceWith("all");
    expect(screen.queryByRole("menu")).toBeNull();
    const trigger = screen.getByRole("button", { name: "Action approvals: Full access" });
    expect(trigger.className).toContain("ochat-chip--warning");
    expect(screen.getByRole("region", { name: "Full access is on for this thread" })).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Got it, dismiss" }));
    expect(spies.acknowledgeFullAccess).toHaveBeenCalledOnce();
    expect(screen.queryByRole("region")).toBeNull();
    expect(trigger.className).not.toContain("ochat-chip--warning");
  });

  it("opens the host's tool permissions from the footer", async () => {
    const openToolPermissions = vi.fn();
    const { user } = renderPicker({ approvalLevel: "reads", openToolPermissions });
    await user.click(screen.getByRole("button", { name: "Action approvals: Auto-approve reads" }));
    await user.click(screen.getByRole("button", { name: "Set this per tool in Tool permissions" }));
    expect(openToolPermissions).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("links to Connections without the host's panel, and closes on Escape", async () => {
    const { spies, user } = renderPicker();
    await user.click(screen.getByRole("button", { name: /Action approvals/ }));
    expect(screen.getByRole("link", { name: "Set per-tool defaults in Connections" }).getAttribute("href")).toBe(
      "/connections",
    );
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(spies.setApprovalLevel).not.toHaveBeenCalled();
  });
});
