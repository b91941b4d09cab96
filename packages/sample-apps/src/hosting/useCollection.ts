import { GatewayAuthError, type StorageClient } from "@orvia-studio/sdk";
import { useCallback, useEffect, useState } from "react";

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

// One app-data collection of the signed-in user, kept in step with the gateway. A row this app cannot
// read is skipped rather than failing the list; a 401 turns the whole view into the signed-out state.
export function useCollection<T>(
  storage: StorageClient,
  collection: string,
  read: (value: unknown) => T | null,
): Collection<T> {
  const [status, setStatus] = useState<CollectionStatus>("loading");
  const [items, setItems] = useState<StoredItem<T>[]>([]);
  const [error, setError] = useState<string | null>(null);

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

  const save = useCallback(
    async (key: string, value: T) => {
      try {
        await storage.put(collection, key, value);
      } catch (reason) {
        fail(reason);
        return false;
      }
      setError(null);
      setItems((previous) => {
        const index = previous.findIndex((item) => item.key === key);
        if (index === -1) return [...previous, { key, value }].sort((a, b) => (a.key < b.key ? -1 : 1));
        return previous.map((item) => (item.key === key ? { key, value } : item));
      });
      return true;
    },
    [storage, collection, fail],
  );

  const remove = useCallback(
    async (key: string) => {
      try {
        await storage.delete(collection, key);
      } catch (reason) {
        fail(reason);
        return false;
      }
      setError(null);
      setItems((previous) => previous.filter((item) => item.key !== key));
      return true;
    },
    [storage, collection, fail],
  );

  return { status, items, error, save, remove };
}
