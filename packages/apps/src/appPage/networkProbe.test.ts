import { afterEach, describe, expect, it, vi } from "vitest";
import { probeOrigin } from "./networkProbe";

describe("network probe", () => {
  afterEach(() => vi.useRealTimers());

  it("asks the origin's root without cors or cache and counts any answer as reachable", async () => {
    const fetchImpl = vi.fn(async () => new Response(null, { status: 500 }));
    await expect(probeOrigin("https://artifacts.example", fetchImpl)).resolves.toBe(true);
    expect(fetchImpl).toHaveBeenCalledWith("https://artifacts.example/", expect.objectContaining({ method: "GET", mode: "no-cors", cache: "no-store" }));
  });

  it("counts a failed request as unreachable, and a check that cannot be made as reachable", async () => {
    await expect(probeOrigin("https://artifacts.example", async () => Promise.reject(new TypeError("Failed to fetch")))).resolves.toBe(false);
    const throwing = () => {
      throw new Error("no fetch here");
    };
    await expect(probeOrigin("https://artifacts.example", throwing)).resolves.toBe(true);
  });

  it("gives up after 4000 ms", async () => {
    vi.useFakeTimers();
    const fetchImpl = vi.fn(
      (_: string, init?: RequestInit) => new Promise<Response>((_, reject) => init!.signal!.addEventListener("abort", () => reject(new Error("aborted")))),
    );
    let reachable: boolean | undefined;
    void probeOrigin("https://artifacts.example", fetchImpl).then((answer) => (reachable = answer));
    await vi.advanceTimersByTimeAsync(3999);
    expect(reachable).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(reachable).toBe(false);
  });
});
