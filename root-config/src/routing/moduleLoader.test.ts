import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadModule, withRetryParameter } from "./moduleLoader";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const resolveSpecifier = (specifier: string) => `https://studio.test/${specifier.replace("@orvia-studio/", "")}/main.js`;

describe("module loader", () => {
  it("retries through the resolved URL with __retry and growing delays", async () => {
    const namespace = { mount: () => {} };
    const importModule = vi
      .fn<(specifier: string) => Promise<unknown>>()
      .mockRejectedValueOnce(new Error("network"))
      .mockRejectedValueOnce(new Error("network again"))
      .mockResolvedValueOnce(namespace);
    const onRetry = vi.fn();
    const loading = loadModule("@orvia-studio/skills", { importModule, resolveSpecifier, onRetry });

    await vi.advanceTimersByTimeAsync(299);
    expect(importModule).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(importModule).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(600);
    await expect(loading).resolves.toBe(namespace);
    expect(importModule.mock.calls.map(([target]) => target)).toEqual([
      "@orvia-studio/skills",
      "https://studio.test/skills/main.js?__retry=1",
      "https://studio.test/skills/main.js?__retry=2",
    ]);
    expect(onRetry.mock.calls.map(([attempt, error]) => [attempt, (error as Error).message])).toEqual([
      [1, "network"],
      [2, "network again"],
    ]);
  });

  it("times each attempt out and rejects with the last error", async () => {
    const importModule = vi.fn(() => new Promise<unknown>(() => {}));
    const loading = loadModule("@orvia-studio/agents", { importModule, resolveSpecifier, retries: 1, timeoutMs: 50 });
    const outcome = expect(loading).rejects.toThrow("import timed out after 50ms");
    await vi.advanceTimersByTimeAsync(50 + 300 + 50);
    await outcome;
    expect(importModule).toHaveBeenCalledTimes(2);
  });

  it("falls back to the plain specifier when it cannot be resolved", async () => {
    const importModule = vi.fn<(specifier: string) => Promise<unknown>>().mockRejectedValueOnce(new Error("x")).mockResolvedValue({});
    const loading = loadModule("@orvia-apps/unknown", {
      importModule,
      resolveSpecifier: () => {
        throw new TypeError("unresolvable");
      },
      onRetry: () => {},
    });
    await vi.advanceTimersByTimeAsync(300);
    await loading;
    expect(importModule.mock.calls[1]?.[0]).toBe("@orvia-apps/unknown");
  });
});

describe("retry parameter", () => {
  it.each([
    ["/chat/main.js", "/chat/main.js?__retry=1"],
    ["/chat/main.js?v=3", "/chat/main.js?v=3&__retry=1"],
    ["https://cdn.test/app/main.js#frag", "https://cdn.test/app/main.js?__retry=1#frag"],
    ["https://cdn.test/app/main.js?a=1#frag", "https://cdn.test/app/main.js?a=1&__retry=1#frag"],
  ])("%s → %s", (url, expected) => {
    expect(withRetryParameter(url, 1)).toBe(expected);
  });
});
