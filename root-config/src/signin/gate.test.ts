import { describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { runSignInGate, type SignInGateOptions } from "./gate";

function gate(options: Partial<SignInGateOptions> = {}) {
  const doc = loadShellDocument();
  const signedIn = runSignInGate(doc, {
    isAuthenticated: () => false,
    beginLogin: vi.fn(() => new Promise<void>(() => {})),
    sessionExpired: false,
    ...options,
  });
  const $ = <T extends HTMLElement>(selector: string) => doc.querySelector<T>(selector)!;
  return {
    signedIn,
    doc,
    surface: $("[data-login-surface]"),
    button: $<HTMLButtonElement>("[data-login-sso]"),
    label: $("[data-login-sso-label]"),
    error: $("[data-login-error]"),
    expired: $("[data-login-expired]"),
    help: $<HTMLAnchorElement>("[data-login-vpn-help]"),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("sign-in gate", () => {
  it("a valid token passes and touches nothing", () => {
    const view = gate({ isAuthenticated: () => true });
    expect(view.signedIn).toBe(true);
    expect(view.surface.hidden).toBe(true);
    expect(view.doc.body.classList.contains("is-signed-out")).toBe(false);
  });

  it("signed out shows the surface with the exact texts, and the expired notice only when flagged", () => {
    const plain = gate();
    expect(plain.signedIn).toBe(false);
    expect(plain.doc.body.classList.contains("is-signed-out")).toBe(true);
    expect(plain.surface.hidden).toBe(false);
    expect(plain.surface.getAttribute("aria-label")).toBe("Sign in to Orvia Studio");
    expect(plain.label.textContent).toBe("Continue with Microsoft");
    expect(plain.expired.hidden).toBe(true);

    const bounced = gate({ sessionExpired: true });
    expect(bounced.expired.hidden).toBe(false);
    expect(bounced.expired.textContent).toBe("Your session expired. Sign in again to pick up where you left off.");
  });

  it("disables the button while starting, and restores it with the failure text when sign-in fails", async () => {
    let fail: (error: Error) => void = () => {};
    const view = gate({ beginLogin: () => new Promise<void>((_, reject) => (fail = reject)) });
    view.button.click();
    expect(view.button.disabled).toBe(true);
    expect(view.label.textContent).toBe("Opening sign-in…");
    expect(view.error.hidden).toBe(true);

    fail(new Error("offline"));
    await settle();
    expect(view.button.disabled).toBe(false);
    expect(view.label.textContent).toBe("Continue with Microsoft");
    expect(view.error.hidden).toBe(false);
    expect(view.error.textContent).toBe("Sign-in failed. Check your Brinwell VPN connection and try again.");
  });

  it("on the desktop build the help link opens externally and reports a failure", async () => {
    const openExternal = vi.fn().mockRejectedValue(new Error("no handler"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = gate({ openExternal });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    view.help.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(openExternal).toHaveBeenCalledWith(view.help.href);
    await settle();
    expect(view.error.textContent).toBe("Couldn't open the help page: no handler");
    expect(view.error.hidden).toBe(false);
  });

  it("in a browser the help link keeps its normal new-tab behaviour", () => {
    const view = gate();
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    view.help.addEventListener("click", (event) => event.preventDefault(), { once: true });
    expect(view.help.target).toBe("_blank");
    expect(view.help.rel).toBe("noopener noreferrer");
    view.help.dispatchEvent(click);
    expect(view.error.hidden).toBe(true);
  });
});
