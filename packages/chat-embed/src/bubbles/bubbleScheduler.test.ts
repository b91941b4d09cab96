import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BubbleScheduler, riseStart, systemClock } from "./bubbleScheduler";

const MINUTE = 60000;

function harness({ random = () => 0.5 }: { random?: () => number } = {}) {
  const events: string[] = [];
  let visible = true;
  let focused = false;
  const scheduler = new BubbleScheduler({
    clock: systemClock,
    random,
    isVisible: () => visible,
    hasFocus: () => focused,
    show: (left) => events.push(`show ${left}`),
    hide: () => events.push("hide"),
    ambientShown: () => events.push("ambient reported"),
  });
  return {
    scheduler,
    events,
    setVisible(value: boolean) {
      visible = value;
      scheduler.visibilityChanged();
    },
    setFocused(value: boolean) {
      focused = value;
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("BubbleScheduler", () => {
  it("shows a waiting note at once, hides it after 14 s and shows it again 5 to 10 minutes later", () => {
    const { scheduler, events } = harness({ random: () => 0 });
    scheduler.begin({ waiting: true, ambientAllowed: true });
    expect(events).toEqual(["show 58"]);
    vi.advanceTimersByTime(13999);
    expect(events).toEqual(["show 58"]);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(["show 58", "hide"]);
    vi.advanceTimersByTime(5 * MINUTE - 1);
    expect(events).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(["show 58", "hide", "show 58"]);
  });

  it("counts the repeat wait only while the tab is visible", () => {
    const { scheduler, events, setVisible } = harness({ random: () => 0.999 });
    scheduler.begin({ waiting: true, ambientAllowed: false });
    vi.advanceTimersByTime(14000);
    vi.advanceTimersByTime(4 * MINUTE);
    setVisible(false);
    vi.advanceTimersByTime(60 * MINUTE);
    expect(events.filter((event) => event.startsWith("show"))).toHaveLength(1);
    setVisible(true);
    // 9 minutes 59.7 s of wait in all (random 0.999), four already counted.
    vi.advanceTimersByTime(5 * MINUTE + 59699);
    expect(events.filter((event) => event.startsWith("show"))).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(events.filter((event) => event.startsWith("show"))).toHaveLength(2);
  });

  it.each([
    { state: { waiting: false, ambientAllowed: true }, expected: ["show 73", "ambient reported", "hide"] },
    { state: { waiting: false, ambientAllowed: false }, expected: [] },
  ])("shows and reports the invitation once per mount when allowed ($state)", ({ state, expected }) => {
    const { scheduler, events } = harness();
    scheduler.begin(state);
    scheduler.begin(state);
    vi.advanceTimersByTime(60 * MINUTE);
    expect(events).toEqual(expected);
  });

  it("applies a state read while disabled once it is enabled", () => {
    const { scheduler, events } = harness();
    scheduler.setEnabled(false);
    scheduler.begin({ waiting: true, ambientAllowed: false });
    vi.advanceTimersByTime(MINUTE);
    expect(events).toEqual([]);
    scheduler.setEnabled(true);
    expect(events).toEqual(["show 73"]);
  });

  it("keeps the bubble up while it holds focus, retrying every second", () => {
    const { scheduler, events, setFocused } = harness();
    scheduler.begin({ waiting: false, ambientAllowed: true });
    setFocused(true);
    vi.advanceTimersByTime(14000 + 2500);
    expect(events).not.toContain("hide");
    setFocused(false);
    vi.advanceTimersByTime(499);
    expect(events).not.toContain("hide");
    vi.advanceTimersByTime(1);
    expect(events).toContain("hide");
  });

  it("stops repeating once asked and keeps a pending hide across a disable", () => {
    const { scheduler, events } = harness();
    scheduler.begin({ waiting: true, ambientAllowed: false });
    vi.advanceTimersByTime(10000);
    scheduler.setEnabled(false);
    vi.advanceTimersByTime(MINUTE);
    expect(events).not.toContain("hide");
    scheduler.setEnabled(true);
    vi.advanceTimersByTime(3999);
    expect(events).not.toContain("hide");
    vi.advanceTimersByTime(1);
    expect(events).toContain("hide");
    scheduler.stopRepeating();
    vi.advanceTimersByTime(20 * MINUTE);
    expect(events.filter((event) => event.startsWith("show"))).toHaveLength(1);
  });

  it.each([
    [0, 58],
    [0.5, 73],
    [0.99999, 88],
    [0.123, 61.7],
  ])("starts the rise at random %f → %f %%", (random, left) => {
    expect(riseStart(() => random)).toBe(left);
  });
});
