// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { createStorageClient, type StorageClient } from "./appDataClient";
import { GatewayAuthError } from "./errors";
import { fakeFetch, json, text } from "./testing/fakeFetch";

function setup(reply: Parameters<typeof fakeFetch>[0] = json(200, {}), gatewayBaseUrl = "https://gw.example/") {
  const fake = fakeFetch(reply);
  const storage = createStorageClient({
    gatewayBaseUrl,
    auth: { getToken: () => "tok" },
    appId: "expenses",
    fetchImpl: fake.fetchImpl,
  });
  return { storage, calls: fake.calls };
}

beforeEach(() => sessionStorage.clear());

describe("names", () => {
  const calls: [string, (s: StorageClient, name: string) => Promise<unknown>][] = [
    ["collection", (s, name) => s.list(name)],
    ["collection", (s, name) => s.get(name, "k")],
    ["key", (s, name) => s.get("c", name)],
    ["key", (s, name) => s.put("c", name, 1)],
    ["key", (s, name) => s.delete("c", name)],
  ];

  it.each([
    ["Receipts", '"Receipts"'],
    [".hidden", '".hidden"'],
    ["a".repeat(129), `"${"a".repeat(129)}"`],
    ["", '""'],
    ["..", '".."'],
    ["a/b", '"a/b"'],
    ['say "hi"', '"say \\"hi\\""'],
  ])("%j is refused as a collection or key before any request", async (name, quoted) => {
    for (const [kind, call] of calls) {
      const { storage, calls: sent } = setup();
      await expect(call(storage, name)).rejects.toThrow(`invalid ${kind}: ${quoted}`);
      expect(sent).toHaveLength(0);
    }
  });

  it.each(["a", "0", "a".repeat(128), "receipts-2026_q1.v2"])("%j is accepted", async (name) => {
    const { storage, calls: sent } = setup(json(200, { value: 1 }));
    await storage.get(name, name);
    expect(sent).toHaveLength(1);
  });
});

describe("requests", () => {
  it.each([
    ["get", (s: StorageClient) => s.get("receipts", "r1"), "GET", "https://gw.example/api/app-data/receipts/r1"],
    ["list", (s: StorageClient) => s.list("receipts"), "GET", "https://gw.example/api/app-data/receipts"],
    [
      "list with every option",
      (s: StorageClient) => s.list("receipts", { all: true, oid: "o 1", limit: 20, offset: 0 }),
      "GET",
      "https://gw.example/api/app-data/receipts?all=true&oid=o+1&limit=20&offset=0",
    ],
    [
      "list with all false",
      (s: StorageClient) => s.list("receipts", { all: false }),
      "GET",
      "https://gw.example/api/app-data/receipts",
    ],
    ["put", (s: StorageClient) => s.put("receipts", "r1", 1), "PUT", "https://gw.example/api/app-data/receipts/r1"],
    [
      "put for another person",
      (s: StorageClient) => s.put("receipts", "r1", 1, { oid: "o2" }),
      "PUT",
      "https://gw.example/api/app-data/receipts/r1?oid=o2",
    ],
    ["delete", (s: StorageClient) => s.delete("receipts", "r1"), "DELETE", "https://gw.example/api/app-data/receipts/r1"],
  ])("%s", async (_case, call, method, url) => {
    const { storage, calls } = setup(json(200, { value: null, rows: [] }));
    await call(storage);
    expect(calls[0]).toMatchObject({ method, url });
  });

  it("keeps single slashes with or without a trailing slash on the base URL", async () => {
    for (const base of ["https://gw.example", "https://gw.example/", "https://gw.example/studio/"]) {
      const { storage, calls } = setup(json(200, {}), base);
      await storage.delete("c", "k");
      expect(calls[0]!.url).toBe(base.replace(/\/$/, "") + "/api/app-data/c/k");
    }
  });

  it("sends the app id and session id always, and Content-Type only on put", async () => {
    const { storage, calls } = setup(json(200, { rows: [] }));
    await storage.list("c");
    await storage.put("c", "k", { a: 1 });
    const sessionId = sessionStorage.getItem("orvia_studio_session_id");
    const common = { Authorization: "Bearer tok", "X-Orvia-App": "expenses", "X-Orvia-Session-Id": sessionId };
    expect(calls.map((call) => call.headers)).toEqual([common, { ...common, "Content-Type": "application/json" }]);
  });

  it.each([
    [undefined, { value: { total: 3 } }],
    [{ scope: "shared" }, { value: { total: 3 }, scope: "shared" }],
    [{ oid: "o2" }, { value: { total: 3 } }],
  ])("put with options %o sends body %o", async (options, body) => {
    const { storage, calls } = setup();
    await expect(storage.put("c", "k", { total: 3 }, options)).resolves.toBeUndefined();
    expect(calls[0]!.body).toBe(JSON.stringify(body));
  });
});

describe("answers", () => {
  it.each([
    ["get returns the stored value", (s: StorageClient) => s.get("c", "k"), json(200, { value: { a: 1 } }), { a: 1 }],
    ["get of a missing key is null", (s: StorageClient) => s.get("c", "k"), json(404, { error: "not found" }), null],
    ["list returns the rows", (s: StorageClient) => s.list("c"), json(200, { rows: [{ key: "k" }] }), [{ key: "k" }]],
    ["list reads a malformed list as empty", (s: StorageClient) => s.list("c"), json(200, { rows: {} }), []],
  ])("%s", async (_case, call, reply, result) => {
    await expect(call(setup(reply).storage)).resolves.toEqual(result);
  });

  it.each([
    ["get", (s: StorageClient) => s.get("c", "k"), text(500, "down"), "storage get failed (500)"],
    ["get", (s: StorageClient) => s.get("c", "k"), json(500, { error: "disk full" }), "disk full"],
    ["list", (s: StorageClient) => s.list("c"), json(404, {}), "storage list failed (404)"],
    ["put", (s: StorageClient) => s.put("c", "k", 1), text(409, ""), "storage put failed (409)"],
    ["put", (s: StorageClient) => s.put("c", "k", 1), json(409, { error: "shared key exists" }), "shared key exists"],
    ["delete", (s: StorageClient) => s.delete("c", "k"), text(500, ""), "storage delete failed (500)"],
  ])("%s fails with the gateway's error or its own fallback", async (_op, call, reply, message) => {
    await expect(call(setup(reply).storage)).rejects.toThrow(message);
  });

  it("raises GatewayAuthError on 401 from every call", async () => {
    for (const call of [
      (s: StorageClient) => s.get("c", "k"),
      (s: StorageClient) => s.list("c"),
      (s: StorageClient) => s.put("c", "k", 1),
      (s: StorageClient) => s.delete("c", "k"),
    ]) {
      await expect(call(setup(json(401, {})).storage)).rejects.toBeInstanceOf(GatewayAuthError);
    }
  });
});
