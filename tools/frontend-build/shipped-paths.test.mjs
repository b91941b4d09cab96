// Reads the desktop build the asset embedder turns into the executable's asset table (run `npm run build`
// first; the test scripts build before they test) and checks that every page the studio links to is in it.
// A missing file is not a 404 in the desktop window: the lookup falls back to the root document, so a
// broken link opens an empty studio page instead of failing loudly.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { setupDesktopSettings } from "../../root-config/src/settings/desktopSettings.ts";
import { setupWebSettings } from "../../root-config/src/settings/webSettings.ts";

const distDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "dist-desktop");
// Any origin will do: links are resolved against it only to tell same-origin paths from other sites.
const PAGE_ORIGIN = "https://studio.invalid";

let shipped;

function listFiles(dir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const file = path.join(dir, name);
    return statSync(file).isDirectory() ? listFiles(file, `${prefix}/${name}`) : [`${prefix}/${name}`];
  });
}

// How the app scheme answers a path: the file, else its folder's index.html, else the root document.
// Only the last step is acceptable for a route ("/memory"), never for a file ("/docs/guide.html").
function answers(requestPath) {
  if (shipped.has(requestPath) || shipped.has(`${requestPath}/index.html`)) return "file";
  const lastSegment = requestPath.split("/").pop();
  return lastSegment.includes(".") ? "missing" : "route";
}

function sameOriginPaths(urls, base) {
  return urls
    .map((value) => new URL(value, base))
    .filter((url) => url.origin === PAGE_ORIGIN)
    .map((url) => url.pathname);
}

beforeAll(() => {
  if (!existsSync(path.join(distDir, "index.html"))) {
    throw new Error(`${distDir} holds no front-end build: run "npm run build" first`);
  }
  shipped = new Set(listFiles(distDir));
});

describe("the desktop build the asset table is made from", () => {
  it.each([
    ["/index.html", "the root document every route loads"],
    ["/config.js", "the runtime configuration the root document loads first"],
    ["/route-snapshot.js", "the classic script the desktop root document runs before its modules"],
    ["/favicon.svg", "the root document's icon"],
    ["/robots.txt", "the crawler rules the browser build serves"],
    ["/sdk/main.js", "the SDK every module and hosted app imports"],
    ["/vendor/react.js", "the shared React runtime"],
    ["/vendor/react-dom.js", "the shared React DOM runtime"],
    ["/vendor/react-dom-client.js", "the shared React DOM client"],
    ["/artifact-bridge/orvia-bridge.js", "the bridge script artifact frames load from the framed apps origin"],
    ["/docs/app-development-guide.html", "the guide the web settings' developer mode links to"],
  ])("ships %s (%s)", (requestPath) => {
    expect(answers(requestPath)).toBe("file");
  });

  it("ships every same-origin page the settings dialogs link to", async () => {
    const [webHost, desktopHost, updateHost] = [0, 1, 2].map(() => document.createElement("div"));
    document.body.replaceChildren(webHost, desktopHost, updateHost);
    setupWebSettings({ host: webHost, storage: undefined, moduleNames: ["@orvia-apps/sample"], desktop: false });
    await setupDesktopSettings({
      host: desktopHost,
      updateHost,
      updater: {
        isDesktop: () => true,
        check: async () => null,
        relaunch: async () => {},
        version: async () => "1.0.0",
        onSettingsMenu: async () => () => {},
      },
      telemetry: { readOptOut: () => false, writeOptOut: () => {}, rerun: () => {} },
      storage: undefined,
      session: undefined,
    });
    const hrefs = [...document.querySelectorAll("a[href]")].map((link) => link.getAttribute("href"));
    const linked = sameOriginPaths(hrefs, `${PAGE_ORIGIN}/`);

    expect(desktopHost.querySelector("a[href]")).not.toBeNull();
    expect(linked).toContain("/docs/app-development-guide.html");
    expect(linked.filter((requestPath) => answers(requestPath) === "missing")).toEqual([]);
  });

  it("ships everything its HTML documents reference on their own origin, and those documents run no script", () => {
    const documents = [...shipped].filter((file) => file.endsWith(".html"));
    const unresolved = [];
    for (const documentPath of documents) {
      const html = new DOMParser().parseFromString(readFileSync(path.join(distDir, documentPath), "utf8"), "text/html");
      const references = [...html.querySelectorAll("[src], link[href], a[href]")].map(
        (node) => node.getAttribute("src") ?? node.getAttribute("href"),
      );
      for (const requestPath of sameOriginPaths(references, `${PAGE_ORIGIN}${documentPath}`)) {
        if (answers(requestPath) === "missing") unresolved.push(`${documentPath} → ${requestPath}`);
      }
      if (documentPath !== "/index.html") {
        expect(html.querySelectorAll("script").length, `${documentPath} runs a script`).toBe(0);
      }
    }
    expect(documents).toContain("/docs/app-development-guide.html");
    expect(unresolved).toEqual([]);
  });
});
