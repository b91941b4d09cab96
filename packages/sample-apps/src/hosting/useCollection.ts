import { GatewayAuthError, type StorageClient } from "@orvia-studio/sdk";
import { useCallback, useEffect, useRef, useState } from "react";

export interface StoredItem<T> {
  key: string;
  value: T;
}

export type CollectionStatus = "loading" | "ready" | "signed-out" | "failed";

export interface Collection<T> {
  status: CollectionStatus;
  items: StoredItem<T>[];
  error: string | null;
  save(key: string, value: T): Promise<boolean>;
  remove(key: string): Promise<boolean>;
}

function rowItem<T>(row: unknown, read: (value: unknown) => T | null): StoredItem<T> | null {
  if (typeof row !== "object" || row === null) return null;
  const { key, value } = row as { key?: unknown; value?: unknown };
  if (typeof key !== "string") return null;
  const parsed = read(value);
  return parsed === null ? null : { key, value: parsed };
}

// Keeps key order, which is the order the gateway lists rows in.
function upsert<T>(items: StoredItem<T>[], entry: StoredItem<T>): StoredItem<T>[] {
  const rest = items.filter((item) => item.key !== entry.key);
  const index = rest.findIndex((item) => item.key > entry.key);
  return index === -1 ? [...rest, entry] : [...rest.slice(0, index), entry, ...rest.slice(index)];
}

function restore<T>(items: StoredItem<T>[], key: string, before: StoredItem<T> | undefined): StoredItem<T>[] {
  return before === undefined ? items.filter((item) => item.key !== key) : upsert(items, before);
}

// One app-data collection of the signed-in user, kept in step with the gateway. Changes show at once and
// are rolled back when the gateway refuses them; a row this app cannot read is skipped rather than failing
// the list; a 401 turns the whole view into the signed-out state.
export function useCollection<T>(
  storage: StorageClient,
  collection: string,
  read: (value: unknown) => T | null,
): Collection<T> {
  const [status, setStatus] = useState<CollectionStatus>("loading");
  const [items, setItems] = useState<StoredItem<T>[]>([]);
  const [error, setError] = useState<string | null>(null);
  const itemsRef = useRef(items);
  itemsRef.current = items;

  const fail = useCallback((reason: unknown) => {
    if (reason instanceof GatewayAuthError) {
      setStatus("signed-out");
      return;
    }
    setError(reason instanceof Error ? reason.message : String(reason));
  }, []);

  useEffect(() => {
    let current = true;
    storage.list(collection).then(
      (rows) => {
        if (!current) return;
        setItems(rows.map((row) => rowItem(row, read)).filter((item): item is StoredItem<T> => item !== null));
        setStatus("ready");
      },
      (reason: unknown) => {
        if (!current) return;
        fail(reason);
        if (!(reason instanceof GatewayAuthError)) setStatus("failed");
      },
    );
    return () => {
      current = false;
    };
  }, [storage, collection, read, fail]);

  // Shows the change at once, then writes it; a refused write puts the row back as it was.
  const change = useCallback(
    async (key: string, shown: (items: StoredItem<T>[]) => StoredItem<T>[], write: () => Promise<unknown>) => {
      const before = itemsRef.current.find((item) => item.key === key);
      setItems(shown);
      try {
        await write();
      } catch (reason) {
        setItems((previous) => restore(previous, key, before));
        fail(reason);
        return false;
      }
      setError(null);
      return true;
    },
    [fail],
  );

  const save = useCallback(
    (key: string, value: T) =>
      change(key, (previous) => upsert(previous, { key, value }), () => storage.put(collection, key, value)),
    [storage, collection, change],
  );

  const remove = useCallback(
    (key: string) =>
      change(key, (previous) => previous.filter((item) => item.key !== key), () => storage.delete(collection, key)),
    [storage, collection, change],
  );

  return { status, items, error, save, remove };
}
