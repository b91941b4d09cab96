import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RELEASE_BACKSTOP_MS, SNAPSHOT_ATTRIBUTE, paintSnapshot } from "./paintSnapshot";
import { FROM_BOTTOM_ATTRIBUTE } from "./snapshotMarkup";

const KEPT = {
  user: "ada",
  html: `<div><div class="ochat-viewport" ${FROM_BOTTOM_ATTRIBUTE}="300"><p>kept answer</p><button type="button">Copy</button></div></div>`,
  css: ".ochat-viewport { overflow: auto }",
};
const cover = () => document.querySelector(`div[${SNAPSHOT_ATTRIBUTE}]`);
const coverStyles = () => document.head.querySelector(`style[${SNAPSHOT_ATTRIBUTE}]`);
// What single-spa puts into the module's element: its application wrapper, then the module's render.
const WRAPPER_ID = "single-spa-application:@orvia-studio/chat";
const mountLive = (root: HTMLElement, html: string) => {
  const wrapper = document.getElementById(WRAPPER_ID) ?? root.appendChild(Object.assign(document.createElement("div"), { id: WRAPPER_ID }));
  wrapper.innerHTML = html;
};
const microtasks = () => new Promise((done) => setTimeout(done, 0));

let root: HTMLElement;
beforeEach(() => {
  document.head.replaceChildren();
  document.body.innerHTML = `<main class="bw-main"><div id="studio-root"></div></main>`;
  root = document.getElementById("studio-root")!;
});
afterEach(() => vi.useRealTimers());

describe("paintSnapshot", () => {
  it("paints the kept screen as an inert, hidden-from-assistive-tech cover scrolled where it was left", () => {
    let scrolledTo = 0;
    const scrollHeight = vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(1000);
    const scrollTop = vi.spyOn(HTMLElement.prototype, "scrollTop", "set").mockImplementation((value) => (scrolledTo = value));
    const covering = paintSnapshot(document, root, KEPT);

    expect(covering()).toBe(true);
    expect(root.previousElementSibling).toBe(cover());
    expect(cover()?.hasAttribute("inert")).toBe(true);
    expect(cover()?.getAttribute("aria-hidden")).toBe("true");
    expect(cover()?.textContent).toContain("kept answer");
    expect(scrolledTo).toBe(700);
    expect(coverStyles()?.textContent).toContain(KEPT.css);
    // The live content in its place lays out and may take focus, but is neither seen nor reached by the pointer.
    expect(coverStyles()?.textContent).toContain("#studio-root { opacity: 0; }");
    expect(coverStyles()?.textContent).toContain("#studio-root, #studio-root * { pointer-events: none !important; }");
    expect(performance.getEntriesByName("orvia:route-snapshot")).not.toHaveLength(0);
    scrollHeight.mockRestore();
    scrollTop.mockRestore();
  });

  it("gives way in the task the live content settles: not while it is empty or anything in it is busy", async () => {
    const covering = paintSnapshot(document, root, KEPT);
    const steps: [string, boolean][] = [
      ["", true],
      [`<div class="ochat-page"><div class="ochat-embed" aria-busy="true"></div></div>`, true],
      [`<div class="ochat-page"><div class="ochat-viewport"><div class="ochat-markdown" aria-busy="true"></div></div></div>`, true],
      [`<div class="ochat-page"><div class="ochat-viewport"><div class="ochat-markdown" aria-busy="false">live</div></div></div>`, false],
    ];
    for (const [html, stillCovering] of steps) {
      mountLive(root, html);
      await microtasks();
      expect([html, covering()]).toEqual([html, stillCovering]);
    }
    expect(cover()).toBeNull();
    expect(coverStyles()).toBeNull();
    expect(root.textContent).toBe("live");
  });

  it("stays when React clears the module's element at its first render, and gives way to a module rendered there directly", async () => {
    const covering = paintSnapshot(document, root, KEPT);
    root.replaceChildren();
    root.innerHTML = `<div class="ochat-page"><div class="ochat-embed" aria-busy="true"></div></div>`;
    await microtasks();
    expect(covering()).toBe(true);
    root.innerHTML = `<p class="ochat-load-failed">Failed to load chat</p>`;
    await microtasks();
    expect(covering()).toBe(false);
  });

  it("gives way when a busy mark is lifted without any other change", async () => {
    const covering = paintSnapshot(document, root, KEPT);
    mountLive(root, `<div class="ochat-markdown" aria-busy="true">text</div>`);
    await microtasks();
    expect(covering()).toBe(true);
    root.querySelector(".ochat-markdown")?.setAttribute("aria-busy", "false");
    await microtasks();
    expect(covering()).toBe(false);
  });

  it("goes after the backstop when the live content never settles (a module that failed to load)", () => {
    vi.useFakeTimers();
    const covering = paintSnapshot(document, root, KEPT);
    vi.advanceTimersByTime(RELEASE_BACKSTOP_MS - 1);
    expect(covering()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(covering()).toBe(false);
    expect(cover()).toBeNull();
  });

  it("leaves nothing behind when it cannot be painted", () => {
    vi.spyOn(Element.prototype, "before").mockImplementation(() => {
      throw new Error("no room");
    });
    const covering = paintSnapshot(document, root, KEPT);
    expect(covering()).toBe(false);
    expect(cover()).toBeNull();
    expect(coverStyles()).toBeNull();
  });
});
