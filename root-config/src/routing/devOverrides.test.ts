import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { effectiveSpecifier, isValidLocalUrl, readAppOverrides } from "./devOverrides";
import { loadLocalApp, type FallbackModule } from "./localApp";

beforeEach(() => localStorage.clear());
afterEach(() => {
  document.body.innerHTML = "";
});

describe("local URL check", () => {
  it.each([
    ["http://localhost:5181/src/main.tsx", true],
    ["http://localhost:5180/", true],
    ["https://localhost:5181/src/main.tsx", false],
    ["http://127.0.0.1:5181/src/main.tsx", false],
    ["http://localhost/src/main.tsx", false],
    ["http://localhost:80/src/main.tsx", false],
    ["http://user:pw@localhost:5181/main.js", false],
    ["http://localhost.evil.test:5181/main.js", false],
    ["not a url", false],
  ])("%s → %s", (url, valid) => {
    expect(isValidLocalUrl(url)).toBe(valid);
  });
});

describe("developer overrides", () => {
  const app = "@orvia-apps/expenses";

  it.each([
    ["dev mode on, local override", "true", { [app]: "http://localhost:5181/src/main.tsx" }, "http://localhost:5181/src/main.tsx"],
    ["dev mode off", null, { [app]: "http://localhost:5181/src/main.tsx" }, app],
    ["dev mode not exactly true", "TRUE", { [app]: "http://localhost:5181/src/main.tsx" }, app],
    ["https override", "true", { [app]: "https://localhost:5181/src/main.tsx" }, app],
    ["numeric loopback override", "true", { [app]: "http://127.0.0.1:5181/src/main.tsx" }, app],
    ["non-string override", "true", { [app]: 5181 }, app],
  ])("%s", (_, devMode, overrides, expected) => {
    if (devMode !== null) localStorage.setItem("orvia.devMode", devMode);
    localStorage.setItem("orvia.appOverrides", JSON.stringify(overrides));
    expect(effectiveSpecifier(app, localStorage)).toBe(expected);
  });

  it.each(["not json", "null", "[1]", '"text"'])("reads %s as no overrides", (raw) => {
    localStorage.setItem("orvia.appOverrides", raw);
    expect(readAppOverrides(localStorage)).toEqual({});
  });
});

describe("local-app slot", () => {
  async function mountedText(storage: Storage, importModule?: (url: string) => Promise<unknown>) {
    document.body.innerHTML = '<div id="studio-root"></div>';
    const lifecycles = (await loadLocalApp(storage, importModule)) as FallbackModule;
    await lifecycles.bootstrap();
    await lifecycles.mount();
    const root = document.getElementById("studio-root")!;
    const text = [...root.querySelectorAll(".local-dev-error > *")].map((element) => element.textContent);
    await lifecycles.unmount();
    expect(root.childNodes).toHaveLength(0);
    return text;
  }

  it("explains each case inside the main area and unmounts cleanly", async () => {
    expect(await mountedText(localStorage)).toEqual([
      "Local app",
      "Developer mode is off. This route only loads a local app in dev mode.",
      "Configure it in Settings (gear icon in the header): turn on Developer mode and set the Local app URL to your running dev server.",
    ]);

    localStorage.setItem("orvia.devMode", "true");
    localStorage.setItem("orvia.localAppUrl", "https://localhost:5180/src/main.tsx");
    expect((await mountedText(localStorage))[1]).toBe(
      "No valid Local app URL is set. It must look like http://localhost:5180/src/main.tsx (localhost http only).",
    );

    localStorage.setItem("orvia.localAppUrl", "http://localhost:5180/src/main.tsx");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = vi.fn().mockRejectedValue(new TypeError("Failed to fetch"));
    expect((await mountedText(localStorage, failing))[1]).toBe(
      "Could not load the local app from http://localhost:5180/src/main.tsx. Is your dev server running (npm run dev in your app package)?",
    );
    expect(failing).toHaveBeenCalledOnce();
  });

  it("imports the local app directly when configured", async () => {
    localStorage.setItem("orvia.devMode", "true");
    localStorage.setItem("orvia.localAppUrl", "http://localhost:5180/src/main.tsx");
    const namespace = { bootstrap: async () => {} };
    const importModule = vi.fn().mockResolvedValue(namespace);
    expect(await loadLocalApp(localStorage, importModule)).toBe(namespace);
    expect(importModule).toHaveBeenCalledWith("http://localhost:5180/src/main.tsx");
  });
});
