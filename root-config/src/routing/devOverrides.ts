import { readItem } from "../chrome/safeStorage";

export const DEV_MODE_KEY = "orvia.devMode";
export const LOCAL_APP_URL_KEY = "orvia.localAppUrl";
export const APP_OVERRIDES_KEY = "orvia.appOverrides";

// Only a plain-http dev server on "localhost" may replace a module; nothing remote, nothing with credentials.
export function isValidLocalUrl(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  return (
    url.protocol === "http:" && url.hostname === "localhost" && url.port !== "" && url.username === "" && url.password === ""
  );
}

export function isDevMode(storage: Storage | undefined): boolean {
  return readItem(storage, DEV_MODE_KEY) === "true";
}

export function readLocalAppUrl(storage: Storage | undefined): string | null {
  const value = readItem(storage, LOCAL_APP_URL_KEY);
  return value !== null && isValidLocalUrl(value) ? value : null;
}

export function readAppOverrides(storage: Storage | undefined): Record<string, string> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readItem(storage, APP_OVERRIDES_KEY) ?? "null");
  } catch {
    return {};
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  const overrides: Record<string, string> = {};
  for (const [name, url] of Object.entries(parsed)) {
    if (typeof url === "string" && isValidLocalUrl(url)) overrides[name] = url;
  }
  return overrides;
}

export function effectiveSpecifier(name: string, storage: Storage | undefined): string {
  if (!isDevMode(storage)) return name;
  return readAppOverrides(storage)[name] ?? name;
}
