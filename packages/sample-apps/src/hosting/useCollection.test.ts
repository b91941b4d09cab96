import { GatewayAuthError, type StorageClient } from "@orvia-studio/sdk";
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useCollection } from "./useCollection";

const readText = (value: unknown) => (typeof value === "string" ? value : null);

function fakeStorage(rows: unknown[]): StorageClient {
  return {
    get: vi.fn(),
    list: vi.fn(async () => rows),
    put: vi.fn(async () => {}),
    delete: vi.fn(async () => {}),
  };
}

async function ready(storage: StorageClient) {
  const hook = renderHook(() => useCollection(storage, "notes", readText));
  await waitFor(() => expect(hook.result.current.status).toBe("ready"));
  return hook;
}

const texts = (hook: Awaited<ReturnType<typeof ready>>) => hook.result.current.items.map((item) => item.value);

describe("app-data collection", () => {
  it("lists readable rows in key order, skipping rows it cannot read, and inserts new keys in order", async () => {
    const storage = fakeStorage([{ key: "a", value: "first" }, { key: "b", value: 7 }, null, { key: "c", value: "third" }]);
    const hook = await ready(storage);
    expect(texts(hook)).toEqual(["first", "third"]);
    await act(() => hook.result.current.save("b", "second"));
    expect(texts(hook)).toEqual(["first", "second", "third"]);
    expect(storage.put).toHaveBeenCalledWith("notes", "b", "second");
  });

  it("rolls a refused change back to what the gateway holds and shows the gateway's message", async () => {
    const storage = fakeStorage([{ key: "a", value: "kept" }]);
    vi.mocked(storage.put).mockRejectedValue(new Error("value too large"));
    vi.mocked(storage.delete).mockRejectedValue(new Error("storage delete failed (500)"));
    const hook = await ready(storage);

    for (const [change, message] of [
      [() => hook.result.current.save("a", "edited"), "value too large"],
      [() => hook.result.current.save("b", "new"), "value too large"],
      [() => hook.result.current.remove("a"), "storage delete failed (500)"],
    ] as const) {
      let saved = true;
      await act(async () => {
        saved = await change();
      });
      expect(saved).toBe(false);
      expect(texts(hook)).toEqual(["kept"]);
      expect(hook.result.current.error).toBe(message);
    }
  });

  it("turns a 401 from the list or from a change into the signed-out state", async () => {
    const listing = fakeStorage([]);
    vi.mocked(listing.list).mockRejectedValue(new GatewayAuthError());
    const refused = renderHook(() => useCollection(listing, "notes", readText));
    await waitFor(() => expect(refused.result.current.status).toBe("signed-out"));

    const storage = fakeStorage([]);
    vi.mocked(storage.put).mockRejectedValue(new GatewayAuthError());
    const hook = await ready(storage);
    await act(() => hook.result.current.save("a", "lost"));
    expect(hook.result.current.status).toBe("signed-out");
  });
});
