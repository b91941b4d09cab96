import { beforeEach, describe, expect, it } from "vitest";
import {
  MAX_SNAPSHOT_CHARS,
  SNAPSHOT_KEY_PREFIX,
  clearSnapshots,
  readSnapshot,
  sessionUser,
  snapshotAddress,
  writeSnapshot,
  type RouteSnapshot,
} from "./snapshotStore";
import { NOW_MS, liveToken, tokenWith } from "./testing/tokens";

const THREAD = "/c/0b7c4a3e-2f55-4c1e-9f0a-5d6e7f8a9b0c";
const OTHER_THREAD = "/c/1c8d5b4f-3a66-4d2f-8a1b-6e7f8a9b0c1d";
const snapshot = (user: string, html = "<p>kept</p>"): RouteSnapshot => ({ user, html, css: ".x{}" });
const snapshotKeys = () => Object.keys(sessionStorage).filter((key) => key.startsWith(SNAPSHOT_KEY_PREFIX));

beforeEach(() => sessionStorage.clear());

describe("sessionUser", () => {
  it.each([
    ["no token", null, null],
    ["a live token", liveToken("ada"), "ada"],
    ["a token 29 s past its exp (clock skew grace)", tokenWith({ sub: "ada", exp: NOW_MS / 1000 - 29 }), "ada"],
    ["a token 30 s past its exp", tokenWith({ sub: "ada", exp: NOW_MS / 1000 - 30 }), null],
    ["a token without a subject", tokenWith({ exp: NOW_MS / 1000 + 60 }), null],
    ["a token without an exp", tokenWith({ sub: "ada" }), null],
    ["a payload that is not JSON", "header.bm90IGpzb24.signature", null],
    ["a payload that is a JSON array", tokenWith(["ada"] as unknown as Record<string, unknown>), null],
  ])("%s → %s", (_, token, user) => {
    expect(sessionUser(token, NOW_MS)).toBe(user);
  });
});

describe("snapshotAddress", () => {
  it.each([
    [THREAD, "", THREAD],
    [THREAD.toUpperCase().replace("/C/", "/c/"), "", THREAD.toUpperCase().replace("/C/", "/c/")],
    [THREAD, "?agentRun=7", `${THREAD}?agentRun=7`],
    ["/", "", null],
    ["/c", "", null],
    ["/c/not-a-thread", "", null],
    [`${THREAD}/more`, "", null],
    ["/home", "", null],
  ])("%s%s → %s", (pathname, search, address) => {
    expect(snapshotAddress({ pathname, search })).toBe(address);
  });
});

describe("the snapshot store", () => {
  it("keeps one thread's screen, found only under its own address", () => {
    writeSnapshot(sessionStorage, THREAD, snapshot("ada"));
    expect(readSnapshot(sessionStorage, THREAD, "ada")).toEqual(snapshot("ada"));
    expect(readSnapshot(sessionStorage, OTHER_THREAD, "ada")).toBeNull();
    expect(readSnapshot(sessionStorage, `${THREAD}?agentRun=7`, "ada")).toBeNull();

    writeSnapshot(sessionStorage, OTHER_THREAD, snapshot("ada", "<p>other</p>"));
    expect(snapshotKeys()).toEqual([SNAPSHOT_KEY_PREFIX + OTHER_THREAD]);
    expect(readSnapshot(sessionStorage, THREAD, "ada")).toBeNull();
  });

  it.each([
    ["over the size bound", "x".repeat(MAX_SNAPSHOT_CHARS)],
    ["of a screen that showed nothing", ""],
  ])("keeps nothing for a snapshot %s, not even the older one", (_, html) => {
    writeSnapshot(sessionStorage, THREAD, snapshot("ada"));
    writeSnapshot(sessionStorage, THREAD, snapshot("ada", html));
    expect(snapshotKeys()).toEqual([]);
  });

  it("keeps a snapshot just under the bound", () => {
    const overhead = JSON.stringify(snapshot("ada", "")).length;
    writeSnapshot(sessionStorage, THREAD, snapshot("ada", "x".repeat(MAX_SNAPSHOT_CHARS - overhead)));
    expect(readSnapshot(sessionStorage, THREAD, "ada")?.html).toHaveLength(MAX_SNAPSHOT_CHARS - overhead);
  });

  it("shows another user nothing and drops what was kept for the previous one", () => {
    writeSnapshot(sessionStorage, THREAD, snapshot("ada"));
    sessionStorage.setItem(SNAPSHOT_KEY_PREFIX + OTHER_THREAD, "{not json");
    sessionStorage.setItem("orvia.splashShown", "1");
    expect(readSnapshot(sessionStorage, THREAD, "grace")).toBeNull();
    expect(snapshotKeys()).toEqual([]);
    expect(sessionStorage.getItem("orvia.splashShown")).toBe("1");
  });

  it("clears every snapshot and nothing else", () => {
    writeSnapshot(sessionStorage, THREAD, snapshot("ada"));
    sessionStorage.setItem("orvia_studio_session_id", "s-1");
    clearSnapshots(sessionStorage);
    expect(Object.keys(sessionStorage)).toEqual(["orvia_studio_session_id"]);
  });

  const refusing = (refuses: ReadonlySet<string>): Storage => {
    const inner = new Map<string, string>([[SNAPSHOT_KEY_PREFIX + THREAD, JSON.stringify(snapshot("ada"))]]);
    const guard = <T>(name: string, run: () => T): T => {
      if (refuses.has(name)) throw new DOMException("refused", name === "setItem" ? "QuotaExceededError" : "SecurityError");
      return run();
    };
    return {
      get length() {
        return guard("length", () => inner.size);
      },
      key: (index) => guard("key", () => [...inner.keys()][index] ?? null),
      getItem: (key) => guard("getItem", () => inner.get(key) ?? null),
      setItem: (key, value) => guard("setItem", () => void inner.set(key, value)),
      removeItem: (key) => guard("removeItem", () => void inner.delete(key)),
      clear: () => inner.clear(),
    };
  };

  it.each([
    ["every call refused", new Set(["length", "key", "getItem", "setItem", "removeItem"]), null],
    ["reads refused", new Set(["getItem"]), null],
    ["writes refused (over quota)", new Set(["setItem"]), null],
    ["removals refused", new Set(["removeItem"]), "<p>new</p>"],
  ])("storage with %s only means no snapshot, never an error", (_, refuses, shown) => {
    const storage = refusing(refuses);
    expect(() => writeSnapshot(storage, THREAD, snapshot("ada", "<p>new</p>"))).not.toThrow();
    expect(readSnapshot(storage, THREAD, "ada")?.html ?? null).toBe(shown);
    expect(() => clearSnapshots(storage)).not.toThrow();
  });
});
