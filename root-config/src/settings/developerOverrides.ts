import { readItem, writeItem } from "../chrome/safeStorage";
import { APP_OVERRIDES_KEY, LOCAL_APP_URL_KEY } from "../routing/devOverrides";
import { removeItem } from "./removeItem";

// An empty URL clears the setting; callers pass only empty or valid local URLs.
export function storeLocalAppUrl(storage: Storage | undefined, url: string): void {
  if (url === "") removeItem(storage, LOCAL_APP_URL_KEY);
  else writeItem(storage, LOCAL_APP_URL_KEY, url);
}

function storedOverrides(storage: Storage | undefined): Record<string, unknown> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readItem(storage, APP_OVERRIDES_KEY) ?? "null");
  } catch {
    return {};
  }
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : {};
}

// Other modules' entries are kept as stored; the registry filters them when it reads.
export function storeAppOverride(storage: Storage | undefined, moduleName: string, url: string): void {
  const overrides = storedOverrides(storage);
  if (url === "") delete overrides[moduleName];
  else overrides[moduleName] = url;
  writeItem(storage, APP_OVERRIDES_KEY, JSON.stringify(overrides));
}
