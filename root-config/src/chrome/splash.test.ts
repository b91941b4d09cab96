import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { runSplash } from "./splash";

const splash = () => document.querySelector("[data-shell-splash]");

beforeEach(() => {
  vi.useFakeTimers();
  sessionStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("splash", () => {
  it("shows once per session: leaves after 900 ms, removed by the 600 ms fallback", () => {
    loadShellDocument();
    runSplash(document, sessionStorage);
    expect(sessionStorage.getItem("orvia.splashShown")).toBe("1");
    vi.advanceTimersByTime(899);
    expect(splash()?.classList.contains("is-leaving")).toBe(false);
    vi.advanceTimersByTime(1);
    expect(splash()?.classList.contains("is-leaving")).toBe(true);
    vi.advanceTimersByTime(600);
    expect(splash()).toBeNull();

    loadShellDocument();
    runSplash(document, sessionStorage);
    expect(splash()).toBeNull();
  });

  it("is removed on the first transition end", () => {
    loadShellDocument();
    runSplash(document, sessionStorage);
    vi.advanceTimersByTime(900);
    splash()?.dispatchEvent(new Event("transitionend"));
    expect(splash()).toBeNull();
  });
});
