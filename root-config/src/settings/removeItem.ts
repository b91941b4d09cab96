// Same contract as the chrome's safe reads and writes: unavailable storage ignores the removal.
export function removeItem(storage: Storage | undefined, key: string): void {
  try {
    storage?.removeItem(key);
  } catch {
    return;
  }
}
