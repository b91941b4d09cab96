import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { buildEntries, resolveSource } from "./module-build.mjs";
import { firstPartyTargets } from "./import-map.mjs";

// Which package builds which import map specifier, and from which source stem.
export const MODULE_PACKAGES = [
  { dir: "packages/chat-embed", entries: { "@orvia-studio/chat-embed": "src/main" } },
  { dir: "packages/chat", entries: { "@orvia-studio/chat": "src/main" } },
  { dir: "packages/shell-home", entries: { "@orvia-studio/shell-home": "src/main" } },
  { dir: "packages/tile-connections", entries: { "@orvia-studio/tile-connections": "src/main" } },
  { dir: "packages/builder", entries: { "@orvia-studio/builder": "src/main" } },
  { dir: "packages/skills", entries: { "@orvia-studio/skills": "src/main" } },
  { dir: "packages/agents", entries: { "@orvia-studio/agents": "src/main" } },
  { dir: "packages/automations", entries: { "@orvia-studio/automations": "src/main" } },
  { dir: "packages/apps", entries: { "@orvia-studio/apps": "src/main" } },
  { dir: "packages/admin", entries: { "@orvia-studio/admin": "src/main" } },
  { dir: "packages/sdk", entries: { "@orvia-studio/sdk": "src/index" }, needs: ["packages/desktop-bridge"] },
];

// "/mfe/automations/main.js" -> { outDir: "mfe/automations", name: "main" }
function targetLocation(target) {
  const match = /^\/((?:[\w-]+\/)*[\w-]+)\/([\w-]+)\.js$/.exec(target);
  if (!match) throw new Error(`import map target ${target} is not of the form /<dir>/<name>.js`);
  return { outDir: match[1], name: match[2] };
}

// A workspace package is usable once the entry its package.json names exists.
function packageHasEntry(packageDir) {
  const manifest = readJson(path.join(packageDir, "package.json"));
  const exported = manifest?.exports?.["."] ?? manifest?.exports;
  const entry = typeof exported === "string" ? exported : manifest?.main;
  return typeof entry === "string" && existsSync(path.join(packageDir, entry));
}

export function planModuleBuilds(repoRoot, importMap) {
  const targets = new Map(firstPartyTargets(importMap));
  const plans = [];
  const skipped = [];
  for (const pkg of MODULE_PACKAGES) {
    const packageDir = path.join(repoRoot, pkg.dir);
    const input = {};
    let outDir = null;
    for (const [specifier, stem] of Object.entries(pkg.entries)) {
      const target = targets.get(specifier);
      if (!target) throw new Error(`${specifier} has no entry in the import map`);
      const location = targetLocation(target);
      if (outDir !== null && outDir !== location.outDir) {
        throw new Error(`${pkg.dir}: entries map to different folders (${outDir}, ${location.outDir})`);
      }
      outDir = location.outDir;
      const source = resolveSource(packageDir, stem);
      if (source) input[location.name] = source;
    }
    const missing = (pkg.needs ?? []).filter((dir) => !packageHasEntry(path.join(repoRoot, dir)));
    if (Object.keys(input).length === 0 || missing.length > 0) {
      skipped.push({ dir: pkg.dir, specifiers: Object.keys(pkg.entries) });
      continue;
    }
    plans.push({ packageDir, outDir, input });
  }
  return { plans, skipped };
}

export async function buildModules(repoRoot, importMap, distDir) {
  const { plans, skipped } = planModuleBuilds(repoRoot, importMap);
  for (const plan of plans) {
    await buildEntries({ packageDir: plan.packageDir, outDir: path.join(distDir, plan.outDir), input: plan.input });
  }
  return { built: plans.map((plan) => plan.outDir), skipped };
}

// Every same-origin import map target must exist after the build, except those of packages not written yet.
export function missingTargets(importMap, distDir, skipped) {
  const allowed = new Set(skipped.flatMap((pkg) => pkg.specifiers));
  return firstPartyTargets(importMap).filter(
    ([specifier, target]) => !allowed.has(specifier) && !existsSync(path.join(distDir, target)),
  );
}

function readJson(file) {
  return existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
}
