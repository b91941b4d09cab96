import { afterEach, describe, expect, it, vi } from "vitest";
import type { FetchLike } from "./fetchLike";
import { pageFetch, selectGatewayFetch } from "./gatewayFetch";

const shellFetch = vi.hoisted(() => vi.fn(async () => new Response("via shell")));
vi.mock("@orvia-studio/desktop-bridge", () => ({ desktopFetch: shellFetch }));

afterEach(() => vi.unstubAllGlobals());

describe("selectGatewayFetch", () => {
  it("uses the page's fetch in a browser, looked up when called", async () => {
    const loader = vi.fn<() => Promise<FetchLike>>();
    const selected = selectGatewayFetch(() => false, loader);
    const pageFetchStub = vi.fn(async () => new Response("page"));
    vi.stubGlobal("fetch", pageFetchStub);

    expect(selected).toBe(pageFetch);
    await expect((await selected("https://gw.example/a")).text()).resolves.toBe("page");
    expect(pageFetchStub).toHaveBeenCalledWith("https://gw.example/a", undefined);
    expect(loader).not.toHaveBeenCalled();
  });

  it("on the desktop loads the shell's client once for concurrent calls and forwards each call", async () => {
    const desktopFetch = vi.fn<FetchLike>(async (input) => new Response(input));
    const loader = vi.fn(async () => desktopFetch);
    const selected = selectGatewayFetch(() => true, loader);

    const init = { method: "POST", body: "{}" };
    const answers = await Promise.all([selected("https://gw.example/a", init), selected("https://gw.example/b")]);

    expect(loader).toHaveBeenCalledTimes(1);
    expect(desktopFetch.mock.calls).toEqual([["https://gw.example/a", init], ["https://gw.example/b", undefined]]);
    expect(await Promise.all(answers.map((answer) => answer.text()))).toEqual([
      "https://gw.example/a",
      "https://gw.example/b",
    ]);
  });

  it("forgets a failed load so the next call retries", async () => {
    const desktopFetch: FetchLike = async () => new Response("ok");
    const loader = vi
      .fn<() => Promise<FetchLike>>()
      .mockRejectedValueOnce(new Error("chunk failed to load"))
      .mockResolvedValue(desktopFetch);
    const selected = selectGatewayFetch(() => true, loader);

    await expect(selected("https://gw.example/a")).rejects.toThrow("chunk failed to load");
    await expect((await selected("https://gw.example/a")).text()).resolves.toBe("ok");
    await selected("https://gw.example/a");
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it("by default forwards desktop calls to the bridge package's desktopFetch", async () => {
    const init = { method: "GET" };
    const answer = await selectGatewayFetch(() => true)("https://gw.example/api/me", init);
    await expect(answer.text()).resolves.toBe("via shell");
    expect(shellFetch).toHaveBeenCalledWith("https://gw.example/api/me", init);
  });
});
