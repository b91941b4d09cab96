import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { ChatModel } from "../client";
import { ModelPicker } from "./ModelPicker";
import { createSettingsHarness, type HarnessOptions } from "./settingsHarness";

afterEach(cleanup);

const models: ChatModel[] = [
  { id: "swift", label: "Swift", icon: "bolt", disabled: false, default: true, description: "Quick answers" },
  { id: "deep", label: "Deep", icon: "brain", disabled: false, note: "Kept 30 days by the provider" },
  { id: "retired", label: "Retired", disabled: true },
  { id: "budget", disabled: false },
];

function renderPicker(options: HarnessOptions) {
  const harness = createSettingsHarness(options);
  render(
    <harness.SettingsHost>
      <ModelPicker />
      <button type="button">elsewhere</button>
    </harness.SettingsHost>,
  );
  return { spies: harness.spies, user: userEvent.setup({ delay: null }) };
}

const chip = () => screen.getByRole("button", { expanded: false });
const menu = () => screen.queryByRole("menu", { name: "Choose a model" });
const active = () => document.getElementById(menu()!.getAttribute("aria-activedescendant")!);

describe("ModelPicker", () => {
  it("moves with wrap-around and picks with Enter", async () => {
    const { spies, user } = renderPicker({ models });
    expect(chip().textContent).toBe("Swift");
    await user.click(chip());
    expect(document.activeElement).toBe(menu());
    expect(active()?.textContent).toContain("Swift");
    expect(screen.getAllByRole("separator")).toHaveLength(1);

    await user.keyboard("{ArrowUp}");
    expect(active()?.textContent).toContain("budget");
    await user.keyboard("{ArrowDown}{ArrowDown}{Enter}");
    expect(spies.setSelectedModelId).toHaveBeenLastCalledWith("deep");
    expect(menu()).toBeNull();
  });

  it("picks a numbered entry or the highlighted one with Space; a disabled entry stays unpicked", async () => {
    const { spies, user } = renderPicker({ models, selectedModelId: "deep" });
    await user.click(screen.getByRole("button", { name: /Deep/ }));
    await user.keyboard("3");
    expect(menu()).not.toBeNull();
    await user.keyboard("{ArrowDown}{ArrowDown} ");
    expect(spies.setSelectedModelId).toHaveBeenLastCalledWith("budget");

    await user.click(screen.getByRole("button", { name: /budget/ }));
    await user.keyboard("1");
    expect(spies.setSelectedModelId.mock.calls).toEqual([["budget"], ["swift"]]);
  });

  it("closes on Escape and on a click outside", async () => {
    const { spies, user } = renderPicker({ models });
    await user.click(chip());
    await user.keyboard("{Escape}");
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: /Swift/ }));
    await user.click(screen.getByRole("button", { name: /Swift/ }));
    await user.click(screen.getByRole("button", { name: "elsewhere" }));
    expect(menu()).toBeNull();
    expect(spies.setSelectedModelId).not.toHaveBeenCalled();
  });

  it("marks a model other than the default and offers the way back", async () => {
    const { spies, user } = renderPicker({ models, selectedModelId: "deep" });
    const back = screen.getByRole("button", { name: "Back to Swift" });
    expect(screen.getByRole("button", { name: /Deep/ }).className).toContain("ochat-chip--marked");
    await user.click(back);
    expect(spies.setSelectedModelId).toHaveBeenLastCalledWith("swift");
    expect(screen.queryByRole("button", { name: "Back to Swift" })).toBeNull();
  });

  it.each([
    ["disabled", "retired"],
    ["missing", "gone"],
  ])("snaps a %s selection back to the default", (_case, selected) => {
    const { spies } = renderPicker({ models, selectedModelId: selected });
    expect(spies.setSelectedModelId).toHaveBeenCalledExactlyOnceWith("swift");
    expect(screen.getByRole("button", { name: /Swift/ })).toBeTruthy();
  });

  it("is absent without models", () => {
    renderPicker({ models: [] });
    expect(screen.getAllByRole("button")).toHaveLength(1);
  });
});
