import { describe, expect, it, vi } from "vitest";
import { bounceToSignIn, SESSION_EXPIRED_KEY, takeSessionExpiredFlag } from "./index";

describe("session-expired bounce", () => {
  it("clears the token, flags the session and reloads; the gate reads the flag once", () => {
    const clear = vi.fn();
    const reload = vi.fn();
    bounceToSignIn({ tokenStorage: { clear }, sessionStorage: window.sessionStorage, reload });
    expect(clear).toHaveBeenCalledOnce();
    expect(reload).toHaveBeenCalledOnce();
    expect(window.sessionStorage.getItem(SESSION_EXPIRED_KEY)).toBe("1");
    expect(takeSessionExpiredFlag(window.sessionStorage)).toBe(true);
    expect(takeSessionExpiredFlag(window.sessionStorage)).toBe(false);
  });

  it("still reloads when session storage refuses the flag, and reads a broken storage as no flag", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {
        throw new Error("denied");
      },
    };
    const reload = vi.fn();
    bounceToSignIn({ tokenStorage: { clear: vi.fn() }, sessionStorage: broken, reload });
    expect(reload).toHaveBeenCalledOnce();
    expect(takeSessionExpiredFlag(broken)).toBe(false);
  });
});
