import type { ChatClient } from "../client";
import { readToolPermissions } from "./normalise";

export interface AlwaysAllowStore {
  /** Re-reads the user's allows from the gateway; failures leave the store as it is. */
  hydrate(): Promise<void>;
  isAllowed(toolName: string): boolean;
  /** Allows at once and writes "allow"; a failed write withdraws it, so the next call asks again. */
  allow(toolName: string): Promise<void>;
  revoke(toolName: string): void;
}

/**
 * The client's cache of tools the user allowed. Reads and writes overlap, so counters keep an older
 * read from overwriting a newer read or an allow made while it was in flight.
 */
export function createAlwaysAllowStore(
  client: Pick<ChatClient, "listToolPermissions" | "setToolPermission">,
): AlwaysAllowStore {
  /** Tool name → expiry in ms since the epoch (NaN when unparsable), or null for none. */
  const expiries = new Map<string, number | null>();
  const allowedSinceLastRead = new Set<string>();
  let writes = 0;
  let reads = 0;
  let appliedRead = 0;

  return {
    async hydrate() {
      reads += 1;
      const read = reads;
      const writesBefore = writes;
      let answer: unknown;
      try {
        answer = await client.listToolPermissions();
      } catch {
        return;
      }
      // A newer read already pruned the map to its own allows plus local ones; this one adds nothing.
      if (appliedRead > read) return;
      const allowed = new Map<string, number | null>();
      for (const permission of readToolPermissions(answer)) {
        if (permission.effect !== "allow") continue;
        allowed.set(permission.toolName, permission.expiresAt === null ? null : Date.parse(permission.expiresAt));
      }
      for (const name of [...expiries.keys()]) {
        if (!allowed.has(name) && !allowedSinceLastRead.has(name)) expiries.delete(name);
      }
      if (writes === writesBefore) {
        for (const [name, expiry] of allowed) expiries.set(name, expiry);
      }
      appliedRead = read;
      allowedSinceLastRead.clear();
    },

    isAllowed(toolName) {
      const expiry = expiries.get(toolName);
      if (expiry === undefined) return false;
      if (expiry === null) return true;
      if (expiry > Date.now()) return true;
      expiries.delete(toolName);
      return false;
    },

    async allow(toolName) {
      writes += 1;
      expiries.set(toolName, null);
      allowedSinceLastRead.add(toolName);
      try {
        await client.setToolPermission(toolName, "allow");
      } catch {
        expiries.delete(toolName);
        allowedSinceLastRead.delete(toolName);
      }
    },

    revoke(toolName) {
      writes += 1;
      expiries.delete(toolName);
      allowedSinceLastRead.delete(toolName);
    },
  };
}
