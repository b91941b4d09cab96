import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { startChrome } from "./startChrome";

const refused = () => {
  throw new DOMException("The operation is insecure.", "SecurityError");
};

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("chrome start with storage that fails", () => {
  it.each([
    [
      "session storage cannot be reached and writes are refused",
      () => {
        vi.spyOn(window, "sessionStorage", "get").mockImplementation(refused);
        vi.spyOn(Storage.prototype, "setItem").mockImplementation(refused);
      },
    ],
    [
      "every read and write throws",
      () => {
        vi.spyOn(Storage.prototype, "getItem").mockImplementation(refused);
        vi.spyOn(Storage.prototype, "setItem").mockImplementation(refused);
      },
    ],
  ])("when %s, the splash still leaves and the rail toggle still cycles", (_, breakStorage) => {
    breakStorage();
    const doc = loadShellDocument();

    startChrome(window);
    vi.advanceTimersByTime(900 + 600);
    expect(doc.querySelector("[data-shell-splash]")).toBeNull();

    const toggle = doc.querySelector<HTMLElement>("[data-shell-collapse-toggle]")!;
    const states = [doc.body.dataset.nav];
    for (let click = 0; click < 3; click += 1) {
      toggle.click();
      states.push(doc.body.dataset.nav);
    }
    expect(states).toEqual(["full", "rail", "hidden", "full"]);
  });
});
