// Runs the built bridge the artifact origin serves (run `npm run build` first) the way an app page loads
// it: a classic script in the head of a page on another origin.
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { JSDOM } from "jsdom";
import { beforeAll, describe, expect, it } from "vitest";

const bridgeFile = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "dist-desktop", "artifact-bridge", "orvia-bridge.js");

let code;

beforeAll(() => {
  if (!existsSync(bridgeFile)) throw new Error(`${bridgeFile} is missing: run "npm run build" first`);
  code = readFileSync(bridgeFile, "utf8");
});

function appPage(fragment = "") {
  return new JSDOM('<!doctype html><html><head><script src="/artifact-bridge/orvia-bridge.js"></script></head><body></body></html>', {
    url: `https://apps.invalid/apps/app/v1/index.html${fragment}`,
    runScripts: "outside-only",
  }).window;
}

describe("the built artifact bridge", () => {
  it("installs window.orvia synchronously as a classic script, adding no other global", () => {
    const page = appPage("#orvia-theme=dark");
    const before = new Set(Object.getOwnPropertyNames(page));
    page.eval(code);
    expect(Object.getOwnPropertyNames(page).filter((name) => !before.has(name))).toEqual(["orvia"]);
    expect(typeof page.orvia.tools.call).toBe("function");
    expect(typeof page.orvia.complete).toBe("function");
    expect(page.document.documentElement.dataset.theme).toBe("dark");
    expect(page.document.head.firstElementChild.getAttribute("href")).toBe("/_kit/v1/orvia-app-kit.css");
  });

  it("keeps the first install when a page loads it twice", () => {
    const page = appPage();
    page.eval(code);
    const first = page.orvia;
    page.eval(code);
    expect(page.orvia).toBe(first);
    expect(page.document.querySelectorAll("link[data-orvia-kit-injected]")).toHaveLength(1);
  });
});
