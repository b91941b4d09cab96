// Builds the whole front end from one script: the shared React runtime, the root module and document,
// every routed module, the artifact bridge, the static pages of root-config/public (the app development
// guide among them), and the CDN layout of the design library and the pinned sample hosted apps.
// Output: dist-desktop/ and dist-browser/ (same front end; only the desktop keeps route snapshots),
// dist-cdn/ (the CDN stand-in content).
// ORVIA_PROFILE selects config/settings.<profile>.json (default "local").
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { renderRootDocument, renderRuntimeConfig, ROUTE_SNAPSHOT_SCRIPT } from "./document.mjs";
import { buildDesignLibrary } from "./design-library.mjs";
import { generateImportMap } from "./import-map.mjs";
import { buildEntries, resolveSource } from "./module-build.mjs";
import { buildModules, missingTargets } from "./modules.mjs";
import { buildSampleApps } from "./sample-apps.mjs";
import { hostedApps, loadSettings } from "./settings.mjs";
import { buildVendor } from "./vendor.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const profile = process.env.ORVIA_PROFILE || "local";
const settings = loadSettings(repoRoot, profile);
const rootConfigDir = path.join(repoRoot, "root-config");
const desktopDir = path.join(repoRoot, "dist-desktop");
const browserDir = path.join(repoRoot, "dist-browser");
const cdnDir = path.join(repoRoot, "dist-cdn");
const started = Date.now();

const template = JSON.parse(readFileSync(path.join(rootConfigDir, "src", "importMap.json"), "utf8"));
const importMap = generateImportMap(template, settings);

rmSync(desktopDir, { recursive: true, force: true });
mkdirSync(desktopDir, { recursive: true });

await buildVendor(repoRoot, path.join(desktopDir, "vendor"));

await buildEntries({
  packageDir: rootConfigDir,
  outDir: desktopDir,
  input: { shell: resolveSource(rootConfigDir, "src/index") },
  define: { __ORVIA_HOSTED_APPS__: JSON.stringify(hostedApps(settings).map((app) => app.slug)) },
});

// A classic script, so that it runs from the body before the module graph has loaded.
await buildEntries({
  packageDir: rootConfigDir,
  outDir: desktopDir,
  input: { [path.basename(ROUTE_SNAPSHOT_SCRIPT, ".js")]: resolveSource(rootConfigDir, "src/routeSnapshot/route-snapshot") },
  external: [],
  format: "iife",
});

const modules = await buildModules(repoRoot, importMap, desktopDir);

// Artifact app pages load the bridge from their own origin, which serves this same file: one
// self-contained classic script, so it runs before the app's page is drawn and needs no import map.
const appsDir = path.join(repoRoot, "packages", "apps");
await buildEntries({
  packageDir: appsDir,
  outDir: path.join(desktopDir, "artifact-bridge"),
  input: { "orvia-bridge": resolveSource(appsDir, "src/artifactBridge/orvia-bridge") },
  external: [],
  format: "iife",
});

const missing = missingTargets(importMap, desktopDir, modules.skipped);
if (missing.length > 0) {
  throw new Error(`import map targets not built: ${missing.map(([specifier, target]) => `${specifier} → ${target}`).join(", ")}`);
}

cpSync(path.join(rootConfigDir, "public"), desktopDir, { recursive: true });
writeFileSync(path.join(desktopDir, "config.js"), renderRuntimeConfig(settings));
const documentValues = { importMap, vpnHelpUrl: settings.vpnHelpUrl ?? "" };
writeFileSync(path.join(desktopDir, "index.html"), renderRootDocument(rootConfigDir, { ...documentValues, routeSnapshot: true }));

rmSync(browserDir, { recursive: true, force: true });
cpSync(desktopDir, browserDir, { recursive: true });
writeFileSync(path.join(browserDir, "index.html"), renderRootDocument(rootConfigDir, documentValues));
rmSync(path.join(browserDir, ROUTE_SNAPSHOT_SCRIPT));

await buildDesignLibrary(repoRoot, cdnDir, settings.designLibrary.version);
await buildSampleApps(repoRoot, cdnDir, hostedApps(settings));

console.log(
  `front end built for profile "${profile}" in ${Date.now() - started} ms: modules ${modules.built.join(", ")}` +
    (modules.skipped.length ? `; not present yet: ${modules.skipped.map((pkg) => pkg.dir).join(", ")}` : ""),
);
