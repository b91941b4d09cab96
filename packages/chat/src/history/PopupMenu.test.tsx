import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MenuButton } from "./MenuButton";
import type { MenuItem } from "./menuItem";

afterEach(cleanup);

function renderMenu(items: MenuItem[]) {
  const user = userEvent.setup();
  render(
    <>
      <MenuButton label="More for Budget" items={items}>
        …
      </MenuButton>
      <p>Elsewhere</p>
    </>,
  );
  const trigger = screen.getByRole("button", { name: "More for Budget" });
  return { user, trigger };
}

const itemNames = () => screen.getAllByRole("menuitem").map((item) => item.textContent);

describe("PopupMenu", () => {
  it("runs an action, closes and gives focus back to its button", async () => {
    const run = vi.fn();
    const { user, trigger } = renderMenu([{ kind: "action", label: "Remove from agent", run }]);
    await user.click(trigger);
    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    await user.click(screen.getByRole("menuitem", { name: "Remove from agent" }));
    expect(run).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });

  it("opens submenus in place with a back item, notes as plain text", async () => {
    const move = vi.fn();
    const { user, trigger } = renderMenu([
      {
        kind: "submenu",
        label: "Move to agent",
        items: [
          {
            kind: "submenu",
            label: "Research",
            items: [
              { kind: "note", text: "Members of Research will be able to read this chat." },
              { kind: "action", label: "Move to Research", run: move },
            ],
          },
        ],
      },
    ]);
    await user.click(trigger);
    await user.click(screen.getByRole("menuitem", { name: "Move to agent" }));
    expect(itemNames()).toEqual(["‹ Move to agent", "Research"]);
    await user.click(screen.getByRole("menuitem", { name: "Research" }));
    expect(itemNames()).toEqual(["‹ Research", "Move to Research"]);
    expect(screen.getByRole("menu").textContent).toContain("Members of Research will be able to read this chat.");

    await user.click(screen.getByRole("menuitem", { name: "‹ Research" }));
    expect(itemNames()).toEqual(["‹ Move to agent", "Research"]);
    await user.click(screen.getByRole("menuitem", { name: "Research" }));
    await user.click(screen.getByRole("menuitem", { name: "Move to Research" }));
    expect(move).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("says so when it has nothing to offer", async () => {
    const { user, trigger } = renderMenu([{ kind: "submenu", label: "Move to agent", items: [] }]);
    await user.click(trigger);
    await user.click(screen.getByRole("menuitem", { name: "Move to agent" }));
    expect(itemNames()).toEqual(["‹ Move to agent"]);
    expect(screen.getByRole("menu").textContent).toContain("Nothing here yet.");
  });

  it.each([
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["a click outside", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByText("Elsewhere"))],
    ["its own button", async (user: ReturnType<typeof userEvent.setup>) =>
      user.click(screen.getByRole("button", { name: "More for Budget" }))],
  ])("closes on %s without running anything", async (_case, close) => {
    const run = vi.fn();
    const { user, trigger } = renderMenu([{ kind: "action", label: "Remove from agent", run }]);
    await user.click(trigger);
    await close(user);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
    expect(run).not.toHaveBeenCalled();
  });

  it("moves between items with the arrow keys, wrapping at the ends", async () => {
    const { user, trigger } = renderMenu([
      { kind: "action", label: "First", run: vi.fn() },
      { kind: "note", text: "A note" },
      { kind: "action", label: "Second", run: vi.fn() },
    ]);
    await user.click(trigger);
    const focused = () => document.activeElement?.textContent;
    expect(focused()).toBe("First");
    await user.keyboard("{ArrowDown}");
    expect(focused()).toBe("Second");
    await user.keyboard("{ArrowDown}");
    expect(focused()).toBe("First");
    await user.keyboard("{ArrowUp}");
    expect(focused()).toBe("Second");
    await user.keyboard("{Home}");
    expect(focused()).toBe("First");
  });
});
