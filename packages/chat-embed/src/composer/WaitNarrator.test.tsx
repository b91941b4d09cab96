import { DAD_JOKES_CHANGED_EVENT, DAD_JOKES_KEY } from "@orvia-studio/page-contract";
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { JOKES } from "./jokes";
import { DISCLAIMER, WaitNarrator } from "./WaitNarrator";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shownJoke = () => JOKES.find((joke) => screen.queryByText(joke.setup) !== null);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("WaitNarrator", () => {
  it("announces work, tells a joke after 3 s and returns to the disclaimer 7 s later", () => {
    const view = render(<WaitNarrator running={false} suppressed={false} />);
    expect(screen.getByRole("status").textContent).toBe("");
    expect(screen.getByText(DISCLAIMER)).toBeTruthy();

    view.rerender(<WaitNarrator running suppressed={false} />);
    expect(screen.getByRole("status").textContent).toBe("Working");
    advance(2750);
    expect(shownJoke()).toBeUndefined();
    advance(250);
    const joke = shownJoke();
    expect(joke).toBeDefined();
    expect(screen.getByText(joke!.punchline)).toBeTruthy();

    advance(7000);
    expect(shownJoke()).toBeUndefined();
    expect(screen.getByText(DISCLAIMER).className).toContain("shimmer");
    advance(3000);
    expect(shownJoke()).toBeDefined();
  });

  it("stops ticking when suppressed and after unmounting", () => {
    const view = render(<WaitNarrator running suppressed />);
    advance(5000);
    expect(shownJoke()).toBeUndefined();
    view.rerender(<WaitNarrator running suppressed={false} />);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ["the preference", () => localStorage.setItem(DAD_JOKES_KEY, "false"), true],
    ["the host", () => undefined, false],
  ])("collapses with jokes turned off by %s", (_case, arrange, hostJokes) => {
    arrange();
    const view = render(<WaitNarrator running suppressed={false} jokes={hostJokes} />);
    advance(4000);
    expect(view.container.firstElementChild?.className).toContain("ochat-narrator--collapsed");
    expect(shownJoke()).toBeUndefined();
    expect(screen.queryByText(DISCLAIMER)).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Working");
  });

  it("re-reads the preference when it changes", () => {
    render(<WaitNarrator running suppressed={false} />);
    localStorage.setItem(DAD_JOKES_KEY, "false");
    act(() => {
      window.dispatchEvent(new CustomEvent(DAD_JOKES_CHANGED_EVENT, { detail: false }));
    });
    expect(screen.queryByText(DISCLAIMER)).toBeNull();
    localStorage.removeItem(DAD_JOKES_KEY);
    act(() => {
      window.dispatchEvent(new CustomEvent(DAD_JOKES_CHANGED_EVENT, { detail: true }));
    });
    advance(3000);
    expect(shownJoke()).toBeDefined();
  });
});
