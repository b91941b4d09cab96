import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { renderRootDocument, renderRuntimeConfig } from "./document.mjs";
import { generateImportMap } from "./import-map.mjs";
import { loadSettings } from "./settings.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const rootConfigDir = path.join(repoRoot, "root-config");
const template = JSON.parse(readFileSync(path.join(rootConfigDir, "src", "importMap.json"), "utf8"));
const settings = {
  gateway: { development: "http://127.0.0.1:47800" },
  cdn: { origin: "https://cdn.test/" },
  designLibrary: { version: "1.23.0" },
  hostedApps: [{ slug: "expenses", version: "2.1.0", name: "Expenses", icon: "chart" }],
};

function render(importMap = generateImportMap(template, settings)) {
  const html = renderRootDocument(rootConfigDir, { importMap, vpnHelpUrl: 'https://help.test/vpn?a=1&b="2"' });
  return { html, doc: new DOMParser().parseFromString(html, "text/html") };
}

describe("root document", () => {
  it("has the head in the fixed order with the pre-paint script inlined verbatim", () => {
    const { doc } = render();
    const head = [...doc.head.children].map((element) =>
      [element.tagName.toLowerCase(), element.getAttribute("charset") ?? element.getAttribute("rel") ?? element.getAttribute("name") ?? element.getAttribute("type") ?? element.getAttribute("src") ?? ""].join(" ").trim(),
    );
    expect(head).toEqual([
      "meta utf-8",
      "title",
      "link icon",
      "meta robots",
      "script",
      "script /config.js",
      "script importmap",
      "script module",
      "link stylesheet",
    ]);
    expect(doc.title).toBe("Orvia Studio");
    expect(doc.head.children[4]?.textContent).toBe(readFileSync(path.join(rootConfigDir, "src", "prepaint.js"), "utf8").trim());
    expect(doc.querySelector("link[rel=icon]")?.getAttribute("href")).toBe("/favicon.svg");
    expect(doc.querySelector("meta[name=robots]")?.getAttribute("content")).toBe("noindex, nofollow");
  });

  it("maps the design library and hosted apps onto the CDN base from the settings", () => {
    const { doc } = render();
    const map = JSON.parse(doc.querySelector("script[type=importmap]")?.textContent ?? "");
    expect(map.scopes).toEqual({});
    expect(map.imports["@k4471/bw-design-library/react/input"]).toBe("https://cdn.test/bw-design-library/1.23.0/react/Input/index.js");
    expect(map.imports["@orvia-apps/expenses"]).toBe("https://cdn.test/apps/expenses/2.1.0/main.js");
    expect(map.imports["@orvia-studio/automations"]).toBe("/mfe/automations/main.js");
    expect(map.imports["react/jsx-runtime"]).toBe("/vendor/react-jsx-runtime.js");
  });

  it("cannot be broken out of by a value: script JSON and attributes are escaped", () => {
    const { doc } = render({ imports: { evil: "/x.js</script><script>alert(1)</script>" }, scopes: {} });
    expect(doc.querySelectorAll("script")).toHaveLength(4);
    expect(JSON.parse(doc.querySelector("script[type=importmap]")?.textContent ?? "").imports.evil).toContain("</script>");
    expect(doc.querySelector("[data-login-vpn-help]")?.getAttribute("href")).toBe('https://help.test/vpn?a=1&b="2"');
  });

  it("ends the desktop build's body with the route snapshot script, a file the content policy admits; the browser build has none", () => {
    const importMap = generateImportMap(template, settings);
    const desktop = new DOMParser().parseFromString(
      renderRootDocument(rootConfigDir, { importMap, vpnHelpUrl: "", routeSnapshot: true }),
      "text/html",
    );
    expect(desktop.body.lastElementChild?.outerHTML).toBe('<script src="/route-snapshot.js"></script>');
    expect(render().doc.querySelector('script[src="/route-snapshot.js"]')).toBeNull();
  });

  it.each([
    ["local", "development"],
    ["production", "production"],
  ])("the %s profile's runtime configuration names its %s gateway", (profile, gateway) => {
    const profileSettings = loadSettings(repoRoot, profile);
    expect(profileSettings.gateway.production).not.toBe(profileSettings.gateway.development);
    const scope = {};
    new Function("window", renderRuntimeConfig(profileSettings))(scope);
    expect(scope).toEqual({
      __STUDIO_CONFIG__: { gatewayBaseUrl: profileSettings.gateway[gateway], positivityHelpUrl: profileSettings.positivityHelpUrl },
    });
  });

  it.each([
    ["absent", undefined, { gatewayBaseUrl: "http://127.0.0.1:47800" }],
    ["https", "https://help.test/bubbles", { gatewayBaseUrl: "http://127.0.0.1:47800", positivityHelpUrl: "https://help.test/bubbles" }],
  ])("the bubbles' help address (%s) is passed on only when set", (_case, positivityHelpUrl, config) => {
    const scope = {};
    new Function("window", renderRuntimeConfig({ ...settings, profile: "local", positivityHelpUrl }))(scope);
    expect(scope).toEqual({ __STUDIO_CONFIG__: config });
  });

  it.each(["http://help.test/bubbles", "javascript:alert(1)", "help.test/bubbles", 42])("refuses %j as the bubbles' help address", (positivityHelpUrl) => {
    expect(() => renderRuntimeConfig({ ...settings, profile: "local", positivityHelpUrl })).toThrow("positivityHelpUrl must be an https address");
  });

  it("rejects an unknown import map placeholder and a malformed hosted app", () => {
    expect(() => generateImportMap({ imports: { x: "{nope}/a.js" } }, settings)).toThrow("unknown import map placeholder");
    const good = settings.hostedApps[0];
    for (const app of [
      { ...good, slug: "../x" },
      { ...good, version: "1/../2" },
      { ...good, name: " " },
      { ...good, icon: "rocket" },
    ]) {
      expect(() => generateImportMap(template, { ...settings, hostedApps: [app] })).toThrow("invalid hosted app entry");
    }
  });
});
