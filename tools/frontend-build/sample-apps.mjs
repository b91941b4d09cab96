import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { buildEntries, resolveSource, SHARED_EXTERNALS } from "./module-build.mjs";

const ACTION_NAME_PATTERN = /^[a-z][a-z0-9_]{0,63}$/;

// Hosted apps take the SDK from the page as well, so that they and the shell share one instance.
const HOSTED_APP_EXTERNALS = [...SHARED_EXTERNALS, /^@orvia-studio\/sdk$/];

function readManifest(file) {
  return existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
}

// Every pinned app needs its source, and the source must be the version it is pinned to: the CDN stand-in
// publishes it under that version's folder.
export function planSampleApps(sourcesDir, apps) {
  return apps.map((app) => {
    const appDir = path.join(sourcesDir, app.slug);
    const source = resolveSource(appDir, "main");
    if (!source) throw new Error(`hosted app ${app.slug} has no source: expected ${app.slug}/main.tsx`);
    const manifest = readManifest(path.join(appDir, "package.json"));
    if (manifest?.version !== app.version) {
      throw new Error(`hosted app ${app.slug} is pinned to ${app.version} but its package.json says ${manifest?.version}`);
    }
    const actions = manifest.orvia?.roiActions;
    const validAction = (action) =>
      ACTION_NAME_PATTERN.test(action?.name ?? "") && typeof action.label === "string" && action.label !== "";
    if (!Array.isArray(actions) || !actions.every(validAction)) {
      throw new Error(`hosted app ${app.slug}: orvia.roiActions must list actions with a valid name and a label`);
    }
    return { slug: app.slug, version: app.version, source, manifest };
  });
}

// Beside each version's main.js the CDN carries its manifest, and apps/releases.json names the released
// version of every app: the gateway reads the declared usage actions from these same files.
export function publishReleases(cdnDir, plans) {
  for (const plan of plans) {
    const versionDir = path.join(cdnDir, "apps", plan.slug, plan.version);
    mkdirSync(versionDir, { recursive: true });
    writeFileSync(path.join(versionDir, "package.json"), JSON.stringify(plan.manifest, null, 2) + "\n");
  }
  const releases = { apps: plans.map((plan) => ({ slug: plan.slug, version: plan.version })) };
  writeFileSync(path.join(cdnDir, "apps", "releases.json"), JSON.stringify(releases, null, 2) + "\n");
}

// CDN layout: apps/<slug>/<version>/main.js and package.json, apps/releases.json.
export async function buildSampleApps(repoRoot, cdnDir, apps) {
  const packageDir = path.join(repoRoot, "packages", "sample-apps");
  const plans = planSampleApps(path.join(packageDir, "src"), apps);
  for (const plan of plans) {
    const outDir = path.join(cdnDir, "apps", plan.slug, plan.version);
    rmSync(outDir, { recursive: true, force: true });
    await buildEntries({ packageDir, outDir, input: { main: plan.source }, external: HOSTED_APP_EXTERNALS });
  }
  publishReleases(cdnDir, plans);
}
