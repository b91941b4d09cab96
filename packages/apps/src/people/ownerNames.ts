import type { DirectoryPerson } from "../client/appSummary";

const BATCH = 6;

export interface OwnerNames {
  /** A cached name, null when the directory had none, undefined while not yet known. */
  nameFor(oid: string): string | null | undefined;
  resolve(oids: readonly string[]): Promise<void>;
  subscribe(listener: () => void): () => void;
}

/**
 * One per screen. Lookups run six at a time and subscribers hear after each batch; a failed lookup
 * caches nothing so a later resolve tries again, and a lookup already in flight is shared.
 */
export function createOwnerNames(lookupPerson: (oid: string) => Promise<DirectoryPerson | null>): OwnerNames {
  const names = new Map<string, string | null>();
  const inFlight = new Map<string, Promise<void>>();
  const listeners = new Set<() => void>();

  const lookup = (oid: string): Promise<void> => {
    const running = inFlight.get(oid);
    if (running) return running;
    const started = lookupPerson(oid)
      .then(
        (person) => {
          const name = person?.displayName.trim() ?? "";
          names.set(oid, name === "" ? null : name);
        },
        () => undefined,
      )
      .finally(() => inFlight.delete(oid));
    inFlight.set(oid, started);
    return started;
  };

  return {
    nameFor: (oid) => names.get(oid.trim()),
    async resolve(oids) {
      const wanted = [...new Set(oids.map((oid) => oid.trim()))].filter((oid) => oid !== "" && !names.has(oid));
      for (let at = 0; at < wanted.length; at += BATCH) {
        await Promise.all(wanted.slice(at, at + BATCH).map(lookup));
        for (const listener of listeners) listener();
      }
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
