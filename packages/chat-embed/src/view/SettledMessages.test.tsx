import { act, render, waitFor } from "@testing-library/react";
import type { UIMessage } from "ai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { text } from "../transcript/messageFixtures";
import { FIRST_FRAME_STEP, RENDER_STEP, SettledMessages } from "./SettledMessages";

// The view grows a few frames at a time; on a loaded machine that can take longer than the default second.
const frameSteps = { timeout: 5_000 };

const MESSAGE_HEIGHT = 100;

const thread = (length: number): UIMessage[] =>
  Array.from({ length }, (_, i) => ({ id: `m${i}`, role: i % 2 ? "assistant" : "user", parts: [text(`message ${i}`)] }));

/** A scrolling transcript whose content is as tall as its messages, each MESSAGE_HEIGHT. */
function scrollingViewport(clientHeight: number): HTMLElement {
  const viewport = document.createElement("div");
  Object.defineProperty(viewport, "clientHeight", { value: clientHeight });
  Object.defineProperty(viewport, "scrollHeight", {
    get: () => viewport.querySelectorAll("p").length * MESSAGE_HEIGHT,
  });
  Object.defineProperty(viewport, "scrollTop", { value: 0, writable: true });
  document.body.append(viewport);
  return viewport;
}

function open(messages: UIMessage[], viewport: HTMLElement) {
  render(
    <SettledMessages messages={messages} viewport={viewport} renderMessage={(m) => <p key={m.id}>{m.id}</p>} />,
    { container: viewport },
  );
  viewport.scrollTop = viewport.scrollHeight - viewport.clientHeight;
}

const shown = (viewport: HTMLElement) => [...viewport.querySelectorAll("p")].map((p) => p.textContent);
const ids = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => `m${from + i}`);

afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
});

describe("SettledMessages", () => {
  it("paints the newest messages first and the rest of the first step after that frame, the reader kept at the bottom", async () => {
    const viewport = scrollingViewport(3 * MESSAGE_HEIGHT);
    open(thread(20), viewport);
    expect(shown(viewport)).toEqual(ids(20 - FIRST_FRAME_STEP, 20));
    const fromBottom = viewport.scrollHeight - viewport.scrollTop;

    await waitFor(() => expect(shown(viewport)).toEqual(ids(0, 20)), frameSteps);
    expect(viewport.scrollHeight - viewport.scrollTop).toBe(fromBottom);
  });

  it.each([
    { view: 10, length: 20, first: 20 - 12 },
    { view: 50, length: 20, first: 0 },
    { view: 1000, length: RENDER_STEP + 30, first: 30 },
  ])("adds to a first frame that would not fill a view of $view messages, up to the first step", ({ view, length, first }) => {
    const viewport = scrollingViewport(view * MESSAGE_HEIGHT);
    open(thread(length), viewport);
    expect(shown(viewport)).toEqual(ids(first, length));
  });

  it("adds earlier messages of a long thread only once it has opened and the reader nears the top", async () => {
    const observed: IntersectionObserverCallback[] = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: IntersectionObserverCallback) {
          observed.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    const length = RENDER_STEP + 25;
    const viewport = scrollingViewport(3 * MESSAGE_HEIGHT);
    open(thread(length), viewport);
    expect(observed).toHaveLength(0);

    await waitFor(() => expect(shown(viewport)).toEqual(ids(length - RENDER_STEP, length)), frameSteps);
    act(() => observed.at(-1)?.([{ isIntersecting: true } as IntersectionObserverEntry], {} as IntersectionObserver));
    expect(shown(viewport)).toEqual(ids(0, length));
  });
});
