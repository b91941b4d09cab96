import type { AuthClient } from "./auth";
import type { FetchLike } from "./fetchLike";
import { defaultGatewayFetch } from "./gatewayFetch";
import { sendGatewayRequest, type GatewayConnection } from "./gatewayRequest";
import { ensureGatewayOk } from "./gatewayResponse";
import { pathSegment } from "./pathSegment";

/** Collection names and keys: 1 to 128 of a-z 0-9 . _ -, starting with a letter or digit. */
export const APP_DATA_NAME_PATTERN = /^[a-z0-9][a-z0-9._-]{0,127}$/;

export interface StorageClientOptions {
  gatewayBaseUrl: string;
  auth: Pick<AuthClient, "getToken">;
  appId: string;
  fetchImpl?: FetchLike;
}

export interface StorageListOptions {
  all?: boolean;
  oid?: string;
  limit?: number;
  offset?: number;
}

export interface StoragePutOptions {
  oid?: string;
  scope?: string;
}

export interface StorageClient {
  get(collection: string, key: string): Promise<unknown>;
  list(collection: string, options?: StorageListOptions): Promise<unknown[]>;
  put(collection: string, key: string, value: unknown, options?: StoragePutOptions): Promise<void>;
  delete(collection: string, key: string): Promise<void>;
}

type Operation = "get" | "list" | "put" | "delete";

function checkName(kind: "collection" | "key", name: string): void {
  if (typeof name !== "string" || !APP_DATA_NAME_PATTERN.test(name)) {
    throw new Error("invalid " + kind + ": " + JSON.stringify(name));
  }
}

export function createStorageClient(options: StorageClientOptions): StorageClient {
  const { auth, appId } = options;
  const connection: GatewayConnection = {
    gatewayBaseUrl: options.gatewayBaseUrl,
    getToken: () => auth.getToken(),
    appId,
    fetchImpl: options.fetchImpl ?? defaultGatewayFetch(),
  };

  function send(
    operation: Operation,
    collection: string,
    key: string | null,
    query: URLSearchParams,
    body?: unknown,
  ): Promise<Response> {
    checkName("collection", collection);
    if (key !== null) checkName("key", key);
    let path = "/api/app-data/" + pathSegment(collection);
    if (key !== null) path += "/" + pathSegment(key);
    const queryText = query.toString();
    if (queryText !== "") path += "?" + queryText;
    const method = operation === "list" ? "GET" : operation.toUpperCase();
    return sendGatewayRequest(connection, { method, path, json: body });
  }

  const ensureOk = (operation: Operation, response: Response): Promise<Response> =>
    ensureGatewayOk(response, (status) => "storage " + operation + " failed (" + status + ")");

  const bodyMember = async (response: Response, name: string): Promise<unknown> =>
    ((await response.json()) as Record<string, unknown> | null)?.[name];

  return {
    async get(collection, key) {
      const response = await send("get", collection, key, new URLSearchParams());
      if (response.status === 404) return null;
      return (await bodyMember(await ensureOk("get", response), "value")) ?? null;
    },

    async list(collection, listOptions = {}) {
      const query = new URLSearchParams();
      if (listOptions.all) query.append("all", "true");
      if (listOptions.oid !== undefined) query.append("oid", listOptions.oid);
      if (listOptions.limit !== undefined) query.append("limit", String(listOptions.limit));
      if (listOptions.offset !== undefined) query.append("offset", String(listOptions.offset));
      const response = await ensureOk("list", await send("list", collection, null, query));
      const rows = await bodyMember(response, "rows");
      return Array.isArray(rows) ? rows : [];
    },

    async put(collection, key, value, putOptions = {}) {
      const query = new URLSearchParams();
      if (putOptions.oid !== undefined) query.append("oid", putOptions.oid);
      // An absent scope must stay absent: the gateway tells "unspecified" apart from any default.
      const body = putOptions.scope === undefined ? { value } : { value, scope: putOptions.scope };
      await ensureOk("put", await send("put", collection, key, query, body));
    },

    async delete(collection, key) {
      await ensureOk("delete", await send("delete", collection, key, new URLSearchParams()));
    },
  };
}
