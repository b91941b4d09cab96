// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { completeLoginReturn, createAuthClient, loginReturnUrl, type AuthClientOptions } from "./auth";
import { fakeFetch, json, text } from "./testing/fakeFetch";
import { cookieTokenStorage, localStorageTokenStorage, selectTokenStorage, type TokenStorage } from "./tokenStorage";

const NOW_S = Date.parse("2026-01-01T00:00:00Z") / 1000;

const base64Url = (value: string) => btoa(value).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
const tokenWith = (claims: unknown) => "header." + base64Url(JSON.stringify(claims)) + ".signature";

function memoryStorage(initial: string | null = null): TokenStorage & { value: string | null } {
  return {
    value: initial,
    get() {
      return this.value;
    },
    set(token) {
      this.value = token;
    },
    clear() {
      this.value = null;
    },
  };
}

function client(overrides: Partial<AuthClientOptions> = {}) {
  return createAuthClient({
    gatewayBaseUrl: "https://gw.example",
    storage: memoryStorage(),
    fetchImpl: fakeFetch().fetchImpl,
    isDesktop: () => false,
    navigate: () => {},
    ...overrides,
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW_S * 1000);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
  cookieTokenStorage.clear();
  delete (globalThis as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__;
});

describe("token expiry", () => {
  it("reads exp from base64url payloads that need '-' and have no padding", () => {
    const payload = tokenWith({ exp: NOW_S - 20, sub: "?~?~" }).split(".")[1]!;
    expect(payload).toContain("-");
    expect(payload.length % 4).not.toBe(0);
  });

  it.each([
    { when: "exp 20 s in the past (inside the grace period)", token: tokenWith({ exp: NOW_S - 20, sub: "?~?~" }), live: true },
    { when: "exp 31 s in the past", token: tokenWith({ exp: NOW_S - 31, sub: "?~?~" }), live: false },
    { when: "exp exactly 30 s in the past", token: tokenWith({ exp: NOW_S - 30 }), live: false },
    { when: "exp in the future", token: tokenWith({ exp: NOW_S + 3600 }), live: true },
    { when: "no dot at all", token: "opaque-token", live: true },
    { when: "a middle part that is not base64", token: "a.!!!*.c", live: true },
    { when: "a middle part that is base64 but not JSON", token: "a." + base64Url("not json") + ".c", live: true },
    { when: "exp given as a string", token: tokenWith({ exp: String(NOW_S - 3600) }), live: true },
    { when: "no exp claim", token: tokenWith({ sub: "x" }), live: true },
    { when: "a payload that is JSON null", token: "a." + base64Url("null") + ".c", live: true },
  ])("$when → authenticated: $live", ({ token, live }) => {
    const auth = client({ storage: memoryStorage(token) });
    expect(auth.isAuthenticated()).toBe(live);
    expect(auth.getToken()).toBe(token);
  });

  it("is signed out with no token stored", () => {
    expect(client().isAuthenticated()).toBe(false);
  });
});

describe("token stores", () => {
  it("writes the cookie with its attributes, percent-encoded, and clears it", () => {
    const written: string[] = [];
    const setter = Object.getOwnPropertyDescriptor(Document.prototype, "cookie")!.set!;
    vi.spyOn(document, "cookie", "set").mockImplementation(function (this: Document, value: string) {
      written.push(value);
      setter.call(this, value);
    });

    cookieTokenStorage.set("a b;c");
    expect(cookieTokenStorage.get()).toBe("a b;c");
    cookieTokenStorage.clear();
    expect(cookieTokenStorage.get()).toBeNull();
    expect(written).toEqual([
      "orvia_studio_token=a%20b%3Bc; Secure; SameSite=Strict; Path=/",
      "orvia_studio_token=; Max-Age=0; Secure; SameSite=Strict; Path=/",
    ]);
  });

  it("finds its cookie among others and ignores names that only share a prefix", () => {
    document.cookie = "orvia_studio_token_old=stale; Path=/";
    document.cookie = "theme=dark; Path=/";
    expect(cookieTokenStorage.get()).toBeNull();
    cookieTokenStorage.set("tok");
    expect(cookieTokenStorage.get()).toBe("tok");
    document.cookie = "orvia_studio_token_old=; Max-Age=0; Path=/";
    document.cookie = "theme=; Max-Age=0; Path=/";
  });

  it("reads a cookie that is not valid percent-encoding as no token, so the page signs out", () => {
    document.cookie = "orvia_studio_token=%E0%A4%A; Path=/";
    const auth = client({ storage: cookieTokenStorage });
    expect(auth.getToken()).toBeNull();
    expect(auth.isAuthenticated()).toBe(false);
  });

  it.each([
    ["desktop", true, { local: "tok", cookie: false }],
    ["browser", false, { local: null, cookie: true }],
  ])("on the %s build the exchanged token lives only in its own store", async (_build, desktop, where) => {
    const storage = selectTokenStorage(() => desktop);
    const auth = client({ storage, fetchImpl: fakeFetch(json(200, { token: "tok" })).fetchImpl });

    await auth.exchangeCode("c");

    expect(localStorage.getItem("orvia_studio_token")).toBe(where.local);
    expect(document.cookie.includes("orvia_studio_token=tok")).toBe(where.cookie);
    expect(auth.getToken()).toBe("tok");
    auth.logout();
    expect(auth.getToken()).toBeNull();
  });

  it("defaults to the desktop test on the global scope", () => {
    expect(selectTokenStorage()).toBe(cookieTokenStorage);
    (globalThis as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__ = { invoke: vi.fn() };
    expect(selectTokenStorage()).toBe(localStorageTokenStorage);
  });
});

describe("exchangeCode", () => {
  it("posts the code and stores the returned token", async () => {
    const storage = memoryStorage();
    const { fetchImpl, calls } = fakeFetch(json(200, { token: "tok" }));
    await expect(client({ storage, fetchImpl }).exchangeCode("one-time")).resolves.toBe("tok");
    expect(calls).toEqual([
      expect.objectContaining({
        url: "https://gw.example/auth/exchange",
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ code: "one-time" }),
      }),
    ]);
    expect(storage.value).toBe("tok");
  });

  it.each([
    ["a refused code", json(400, { error: "bad code" }), "exchange failed: 400"],
    ["an answer without a token", json(200, {}), "exchange failed: 200"],
  ])("rejects %s and leaves the store as it was", async (_case, response, message) => {
    const storage = memoryStorage("previous");
    await expect(client({ storage, fetchImpl: fakeFetch(response).fetchImpl }).exchangeCode("c")).rejects.toThrow(
      message,
    );
    expect(storage.value).toBe("previous");
  });
});

describe("browser sign-in", () => {
  it.each([
    ["https://gw.example", "https://gw.example/auth/login"],
    ["https://gw.example/", "https://gw.example/auth/login"],
    ["https://gw.example/studio//", "https://gw.example/studio/auth/login"],
    ["/gateway", "http://localhost:3000/gateway/auth/login"],
  ])("with base %s navigates to %s", async (gatewayBaseUrl, loginPage) => {
    const navigate = vi.fn();
    const returnUrl = "https://studio.example/agents?tab=mine&x=a b";
    await client({ gatewayBaseUrl, navigate }).beginLogin(returnUrl);

    expect(navigate).toHaveBeenCalledTimes(1);
    const target = new URL(navigate.mock.calls[0]![0] as string);
    expect(target.origin + target.pathname).toBe(loginPage);
    expect([...target.searchParams]).toEqual([["redirect_uri", returnUrl]]);
  });

  it("returns to the full page address", () => {
    expect(loginReturnUrl({ href: "https://studio.example/x?y=1#z" })).toBe("https://studio.example/x?y=1#z");
  });
});

describe("desktop sign-in through the bridge", () => {
  function installBridge() {
    let settle: { resolve: (code: string) => void; reject: (reason: string) => void } | undefined;
    const invoke = vi.fn(
      () =>
        new Promise<unknown>((resolve, reject) => {
          settle = { resolve, reject };
        }),
    );
    (globalThis as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__ = { invoke };
    return { invoke, settle: () => settle! };
  }

  // The command is sent after the desktop sign-in module loads, which under a loaded machine can take
  // longer than the default second.
  const desktopCommandWait = { timeout: 10_000 };

  it("shares one attempt between quick clicks, then exchanges the code", async () => {
    const bridge = installBridge();
    const storage = memoryStorage();
    const { fetchImpl, calls } = fakeFetch(json(200, { token: "tok" }));
    const auth = client({ isDesktop: () => true, storage, fetchImpl });

    const first = auth.beginLogin("ignored");
    const second = auth.beginLogin("ignored");
    expect(second).toBe(first);
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledTimes(1), desktopCommandWait);
    expect(bridge.invoke).toHaveBeenCalledWith("begin_desktop_login", { gatewayBaseUrl: "https://gw.example" }, undefined);

    bridge.settle().resolve("code-1");
    await first;
    expect(calls.map((call) => call.body)).toEqual([JSON.stringify({ code: "code-1" })]);
    expect(storage.value).toBe("tok");
  });

  it("rejects with the command's error string and lets the next click start afresh", async () => {
    const bridge = installBridge();
    const storage = memoryStorage();
    const auth = client({ isDesktop: () => true, storage, fetchImpl: fakeFetch(json(200, { token: "tok" })).fetchImpl });

    const first = auth.beginLogin("ignored");
    const joined = auth.beginLogin("ignored");
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledTimes(1), desktopCommandWait);
    bridge.settle().reject("login timed out");
    await expect(first).rejects.toBe("login timed out");
    await expect(joined).rejects.toBe("login timed out");
    expect(storage.value).toBeNull();

    const third = auth.beginLogin("ignored");
    expect(third).not.toBe(first);
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledTimes(2), desktopCommandWait);
    bridge.settle().resolve("code-2");
    await third;
    expect(storage.value).toBe("tok");
  });

  it("fails with the exchange error when the gateway refuses the code", async () => {
    const storage = memoryStorage();
    const auth = client({
      isDesktop: () => true,
      storage,
      desktopLoginImpl: async () => "code",
      fetchImpl: fakeFetch(text(500, "down")).fetchImpl,
    });
    await expect(auth.beginLogin("ignored")).rejects.toThrow("exchange failed: 500");
    expect(storage.value).toBeNull();
  });

  it("rejects when the bridge is absent or answers something other than a code", async () => {
    await expect(client({ isDesktop: () => true }).beginLogin("x")).rejects.toThrow("desktop bridge is not available");
    (globalThis as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__ = { invoke: async () => null };
    await expect(client({ isDesktop: () => true }).beginLogin("x")).rejects.toThrow("desktop sign-in returned no code");
  });
});

describe("completeLoginReturn", () => {
  function run(href: string, exchange: () => Promise<unknown>) {
    const replaceUrl = vi.fn<(url: URL) => void>();
    const reload = vi.fn();
    const exchangeCode = vi.fn(exchange);
    const result = completeLoginReturn({ exchangeCode, url: new URL(href), replaceUrl, reload });
    return { result, replaceUrl, reload, exchangeCode };
  }

  it.each(["https://studio.example/?tab=1", "https://studio.example/?code="])(
    "does nothing without a code (%s)",
    async (href) => {
      const { result, replaceUrl, reload, exchangeCode } = run(href, async () => "tok");
      await expect(result).resolves.toBe(false);
      expect(exchangeCode).not.toHaveBeenCalled();
      expect(replaceUrl).not.toHaveBeenCalled();
      expect(reload).not.toHaveBeenCalled();
    },
  );

  it.each([
    ["succeeds", async () => "tok", true],
    ["fails", async () => Promise.reject(new Error("exchange failed: 400")), false],
  ])("removes the code and keeps other parameters when the exchange %s", async (_case, exchange, exchanged) => {
    const { result, replaceUrl, reload, exchangeCode } = run("https://studio.example/chat?tab=1&code=abc#top", exchange);
    await expect(result).resolves.toBe(exchanged);
    expect(exchangeCode).toHaveBeenCalledWith("abc");
    expect(replaceUrl).toHaveBeenCalledTimes(1);
    expect(replaceUrl.mock.calls[0]![0].href).toBe("https://studio.example/chat?tab=1#top");
    expect(reload).toHaveBeenCalledTimes(exchanged ? 1 : 0);
  });
});
