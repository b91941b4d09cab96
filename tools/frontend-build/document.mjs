import { readFileSync } from "node:fs";
import path from "node:path";
import { positivityHelpUrl, runtimeGatewayUrl } from "./settings.mjs";

function escapeAttribute(value) {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// JSON inside a script element: "<" is escaped so that no value can close the element.
export function scriptJson(value) {
  return JSON.stringify(value, null, 2).replace(/</g, "\\u003c");
}

// The desktop build's document ends with the route snapshot script; the browser build's has none, as a
// browser may keep session storage on disk.
export const ROUTE_SNAPSHOT_SCRIPT = "/route-snapshot.js";

// The root document is produced once, complete; the native embedder hashes its inline scripts afterwards,
// so nothing may rewrite them later.
export function renderRootDocument(rootConfigDir, { importMap, vpnHelpUrl, routeSnapshot = false }) {
  const template = readFileSync(path.join(rootConfigDir, "src", "index.html"), "utf8");
  const prepaint = readFileSync(path.join(rootConfigDir, "src", "prepaint.js"), "utf8").trim();
  const values = {
    prepaintScript: prepaint,
    importMap: scriptJson(importMap),
    vpnHelpUrl: escapeAttribute(vpnHelpUrl),
    routeSnapshotScript: routeSnapshot ? `<script src="${ROUTE_SNAPSHOT_SCRIPT}"></script>` : "",
  };
  return template.replace(/\{\{(\w+)\}\}/g, (match, name) => {
    if (!(name in values)) throw new Error(`unknown document placeholder ${match}`);
    return values[name];
  });
}

export function renderRuntimeConfig(settings) {
  const helpUrl = positivityHelpUrl(settings);
  const config = { gatewayBaseUrl: runtimeGatewayUrl(settings), ...(helpUrl ? { positivityHelpUrl: helpUrl } : {}) };
  return `window.__STUDIO_CONFIG__ = ${JSON.stringify(config)};\n`;
}
