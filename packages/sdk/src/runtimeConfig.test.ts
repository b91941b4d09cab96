import { afterEach, describe, expect, it } from "vitest";
import { getRuntimeConfig, isDesktopRuntime } from "./runtimeConfig";

type ConfigScope = { __STUDIO_CONFIG__?: unknown };

afterEach(() => {
  delete (globalThis as ConfigScope).__STUDIO_CONFIG__;
});

describe("getRuntimeConfig", () => {
  it("returns the configured gateway base URL", () => {
    (globalThis as ConfigScope).__STUDIO_CONFIG__ = { gatewayBaseUrl: "https://gw.example" };
    expect(getRuntimeConfig()).toEqual({ gatewayBaseUrl: "https://gw.example" });
  });

  it.each([
    ["an https address", "https://help.example/bubbles", "https://help.example/bubbles"],
    ["an http address", "http://help.example/bubbles", undefined],
    ["a script address", "javascript:alert(1)", undefined],
    ["text that is no address", "help.example/bubbles", undefined],
    ["a value that is not text", 7, undefined],
  ])("keeps the bubbles' help page only as an https address: %s", (_case, positivityHelpUrl, kept) => {
    (globalThis as ConfigScope).__STUDIO_CONFIG__ = { gatewayBaseUrl: "https://gw.example", positivityHelpUrl };
    expect(getRuntimeConfig().positivityHelpUrl).toBe(kept);
  });

  it.each([
    ["no global", undefined],
    ["a null global", null],
    ["no member", {}],
    ["an empty member", { gatewayBaseUrl: "" }],
    ["a member that is not text", { gatewayBaseUrl: 42 }],
  ])("throws with %s", (_case, config) => {
    if (config !== undefined) (globalThis as ConfigScope).__STUDIO_CONFIG__ = config;
    expect(() => getRuntimeConfig()).toThrow("gatewayBaseUrl is not configured");
  });
});

describe("isDesktopRuntime", () => {
  it.each([
    [{ __DESKTOP_BRIDGE__: { invoke: () => Promise.resolve() } }, true],
    [{}, false],
    [{ __DESKTOP_BRIDGE__: undefined }, false],
  ])("%o → %s", (scope, desktop) => {
    expect(isDesktopRuntime(scope)).toBe(desktop);
  });
});
