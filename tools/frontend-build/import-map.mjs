import { cdnBases, hostedApps } from "./settings.mjs";

// Fills the CDN placeholders of the committed import map and appends one entry per pinned hosted app.
export function generateImportMap(template, settings) {
  const bases = cdnBases(settings);
  const tokens = { designLibraryCdn: bases.designLibrary, hostedAppsCdn: bases.hostedApps };
  const imports = {};
  for (const [specifier, target] of Object.entries(template.imports)) {
    imports[specifier] = target.replace(/\{(\w+)\}/g, (match, name) => {
      if (!(name in tokens)) throw new Error(`unknown import map placeholder ${match} in ${specifier}`);
      return tokens[name];
    });
  }
  for (const app of hostedApps(settings)) {
    imports[`@orvia-apps/${app.slug}`] = `${bases.hostedApps}/${app.slug}/${app.version}/main.js`;
  }
  return { imports, scopes: {} };
}

// First-party targets are same-origin absolute paths; everything else lives on a CDN.
export function firstPartyTargets(importMap) {
  return Object.entries(importMap.imports).filter(([, target]) => target.startsWith("/"));
}
