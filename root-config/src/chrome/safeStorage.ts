// Preferences must never break the page: unavailable storage reads as empty and ignores writes.
export function readItem(storage: Storage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeItem(storage: Storage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Keeps working for this page load; the preference is just not remembered.
  }
}

// Reaching the storage object can throw by itself (storage blocked for the page); that reads as none.
export function pageStorage(view: Window | null, name: "localStorage" | "sessionStorage"): Storage | undefined {
  try {
    return view?.[name];
  } catch {
    return undefined;
  }
}
