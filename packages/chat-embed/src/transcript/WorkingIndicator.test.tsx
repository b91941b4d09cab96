import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ReasoningCard } from "./ReasoningCard";
import { WorkingIndicator } from "./WorkingIndicator";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("WorkingIndicator", () => {
  it("counts from the last change of activity", () => {
    const { rerender } = render(<WorkingIndicator activity="1:0" />);
    const text = () => screen.getByRole("status").textContent;
    expect(text()).toBe("Working…");
    act(() => vi.advanceTimersByTime(12_000));
    expect(text()).toBe("Working · 12s");
    act(() => vi.advanceTimersByTime(53_000));
    expect(text()).toBe("Still working · 1m 5s");
    rerender(<WorkingIndicator activity="1:4" />);
    expect(text()).toBe("Working…");
    act(() => vi.advanceTimersByTime(5_000));
    expect(text()).toBe("Working · 5s");
  });
});

describe("ReasoningCard", () => {
  it("times reasoning it saw streaming", () => {
    const { rerender } = render(<ReasoningCard part={{ type: "reasoning", text: "hmm", state: "streaming" }} />);
    expect(screen.getByText("Thinking…")).toBeTruthy();
    act(() => vi.advanceTimersByTime(2_600));
    rerender(<ReasoningCard part={{ type: "reasoning", text: "hmm", state: "done" }} />);
    const button = screen.getByRole("button", { name: "Thought for 3s" });
    act(() => button.click());
    expect(screen.getByText("hmm")).toBeTruthy();
  });

  it("does not invent a duration for loaded reasoning", () => {
    render(<ReasoningCard part={{ type: "reasoning", text: "hmm", state: "done" }} />);
    expect(screen.getByRole("button", { name: "Thought about it" })).toBeTruthy();
  });
});
