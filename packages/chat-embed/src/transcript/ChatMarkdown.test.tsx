import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ChatMarkdown } from "./ChatMarkdown";
import { loadMarkdownRenderer } from "./markdownRenderer";

afterEach(cleanup);

const GATEWAY = "https://gw.test";

function renderMarkdown(text: string, openExternal: ((url: string) => Promise<void>) | null = null) {
  return render(<ChatMarkdown text={text} mediaOrigins={[GATEWAY]} openExternal={openExternal} />);
}

describe("ChatMarkdown", () => {
  beforeAll(loadMarkdownRenderer);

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

// A fresh module graph: the renderer has not loaded yet.
describe("ChatMarkdown before its renderer has loaded", () => {
  afterEach(() => {
    vi.doUnmock("./MarkdownBody");
    vi.resetModules();
  });

  it("holds the text back instead of showing it raw, then renders it, and later answers render at once", async () => {
    vi.resetModules();
    const fresh = await import("./ChatMarkdown");
    const { container } = render(<fresh.ChatMarkdown text="**bold** answer" mediaOrigins={[]} openExternal={null} />);
    const pending = container.querySelector(".ochat-markdown");
    expect(pending?.getAttribute("aria-busy")).toBe("true");
    expect(pending?.textContent).toBe("");
    expect((await screen.findByText("bold")).tagName).toBe("STRONG");
    cleanup();

    const later = render(<fresh.ChatMarkdown text="*soon*" mediaOrigins={[]} openExternal={null} />);
    expect(later.container.querySelector("em")?.textContent).toBe("soon");
  });

  it("shows the text plainly when the renderer cannot load, and tries again for the next answer", async () => {
    vi.resetModules();
    vi.doMock("./MarkdownBody", () => {
      throw new Error("chunk unavailable");
    });
    const fresh = await import("./ChatMarkdown");
    render(<fresh.ChatMarkdown text={"**bold**\nline two"} mediaOrigins={[]} openExternal={null} />);
    const plain = await screen.findByText(/\*\*bold\*\*/);
    expect(plain.className).toContain("ochat-markdown-plain");
    expect(plain.textContent).toBe("**bold**\nline two");
    cleanup();

    vi.doUnmock("./MarkdownBody");
    render(<fresh.ChatMarkdown text="**bold**" mediaOrigins={[]} openExternal={null} />);
    expect((await screen.findByText("bold")).tagName).toBe("STRONG");
  });
});
