import { readFileSync } from "node:fs";
import path from "node:path";

// Deployment values come from config/settings.<profile>.json so that no source file hard-codes an origin.
export function loadSettings(repoRoot, profile) {
  if (!/^[a-z][a-z0-9-]*$/.test(profile)) {
    throw new Error(`invalid profile name: ${JSON.stringify(profile)}`);
  }
  const file = path.join(repoRoot, "config", `settings.${profile}.json`);
  const settings = JSON.parse(readFileSync(file, "utf8"));
  for (const [label, value] of [
    ["gateway.production", settings.gateway?.production],
    ["gateway.development", settings.gateway?.development],
    ["cdn.origin", settings.cdn?.origin],
    ["designLibrary.version", settings.designLibrary?.version],
  ]) {
    if (typeof value !== "string" || value === "") {
      throw new Error(`${file}: missing ${label}`);
    }
  }
  return settings;
}

// Only the local profile talks to the development gateway (orvia-gateway on loopback); every build
// that ships reaches the production gateway.
export function runtimeGatewayUrl(settings) {
  return settings.profile === "local" ? settings.gateway.development : settings.gateway.production;
}

// The "How this works" page of the bubbles of positivity, kept in the runtime configuration. The page
// links it for everyone to open, so only an https address is accepted.
export function positivityHelpUrl(settings) {
  const value = settings.positivityHelpUrl;
  if (value === undefined || value === "") return undefined;
  if (typeof value !== "string" || !URL.canParse(value) || new URL(value).protocol !== "https:") {
    throw new Error(`positivityHelpUrl must be an https address: ${JSON.stringify(value)}`);
  }
  return value;
}

function trimSlash(url) {
  return url.replace(/\/+$/, "");
}

export function cdnBases(settings) {
  const origin = trimSlash(settings.cdn.origin);
  return {
    designLibrary: `${origin}/bw-design-library/${settings.designLibrary.version}`,
    hostedApps: `${origin}/apps`,
  };
}

// The card icons the apps catalog can draw.
export const HOSTED_APP_ICONS = ["apps", "gauge", "code", "inbox", "clipboard", "chart"];

export function hostedApps(settings) {
  const apps = Array.isArray(settings.hostedApps) ? settings.hostedApps : [];
  return apps.map((app) => {
    if (
      !/^[a-z0-9][a-z0-9-]*$/.test(app?.slug ?? "") ||
      !/^[0-9A-Za-z.+-]+$/.test(app?.version ?? "") ||
      typeof app.name !== "string" ||
      app.name.trim() === "" ||
      !HOSTED_APP_ICONS.includes(app.icon)
    ) {
      throw new Error(`invalid hosted app entry: ${JSON.stringify(app)}`);
    }
    return { slug: app.slug, version: app.version, name: app.name, icon: app.icon };
  });
}
