import { PROFILE_CACHE_KEY } from "@orvia-studio/page-contract";

/** The greeting name of a profile: `givenName`, else `displayName`; null when neither is usable. */
export function profileName(profile: unknown): string | null {
  if (profile === null || typeof profile !== "object") return null;
  const record = profile as Record<string, unknown>;
  for (const field of ["givenName", "displayName"]) {
    const value = record[field];
    if (typeof value === "string" && value.trim() !== "") return value;
  }
  return null;
}

export function cachedProfileName(storage: Pick<Storage, "getItem"> = localStorage): string | null {
  try {
    const raw = storage.getItem(PROFILE_CACHE_KEY);
    return raw === null ? null : profileName(JSON.parse(raw));
  } catch {
    return null;
  }
}
