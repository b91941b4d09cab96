import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ChatMarkdown } from "./ChatMarkdown";

afterEach(cleanup);

const GATEWAY = "https://gw.test";

function renderMarkdown(text: string, openExternal: ((url: string) => Promise<void>) | null = null) {
  return render(<ChatMarkdown text={text} mediaOrigins={[GATEWAY]} openExternal={openExternal} />);
}

describe("ChatMarkdown", () => {
  it("loads images only from the page's and the gateway's origins", () => {
    const { container } = renderMarkdown(
      "![outside](https://tracker.test/p.gif) ![own](/a.png) ![gw](https://gw.test/b.png)",
    );
    const sources = [...container.querySelectorAll("img")].map((img) => img.getAttribute("src"));
    expect(sources).toEqual(["/a.png", "https://gw.test/b.png"]);
    expect(screen.getByText("outside")).toBeTruthy();
  });

  it("drops unsafe link schemes and shows raw HTML as text", () => {
    const { container } = renderMarkdown('[run](javascript:alert(1)) <img src="x" onerror="alert(1)"> <b>bold</b>');
    expect(screen.getByText("run").getAttribute("href")).toBe("");
    expect(container.querySelector("b")).toBeNull();
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toContain('<img src="x" onerror="alert(1)">');
  });

  it("opens outside links in a new context without opener; same-origin and fragment links stay plain", () => {
    const { container } = renderMarkdown("[out](https://example.test/x) [in](/c/2) [top](#top) ~~old~~");
    expect(container.querySelector("del")?.textContent).toBe("old");
    const out = screen.getByText("out");
    expect(out.getAttribute("target")).toBe("_blank");
    expect(out.getAttribute("rel")).toBe("noopener noreferrer");
    for (const name of ["in", "top"]) {
      expect(screen.getByText(name).hasAttribute("target")).toBe(false);
    }
  });

  it("on the desktop build opens outside links through the system and says so when that fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let fail!: (error: Error) => void;
    const openExternal = vi.fn(() => new Promise<void>((_resolve, reject) => (fail = reject)));
    renderMarkdown("[docs](https://example.test/a?token=t)", openExternal);
    await userEvent.click(screen.getByText("docs"));
    expect(openExternal).toHaveBeenCalledWith("https://example.test/a?token=t");
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => fail(new Error("denied")));
    expect(screen.getByRole("alert").textContent).toBe(
      "(couldn’t open this link — copy it: https://example.test/a?token=t)",
    );
    expect(warn).toHaveBeenCalledWith("failed to open external url", "https://example.test/a");
  });
});
