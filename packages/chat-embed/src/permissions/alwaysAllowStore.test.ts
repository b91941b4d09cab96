import { afterEach, describe, expect, it, vi } from "vitest";
import { createAlwaysAllowStore } from "./alwaysAllowStore";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: Error): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const allow = (toolName: string, expiresAt: string | null = null) => ({ toolName, effect: "allow", expiresAt });

/** A client whose reads and writes answer only when the test says so, in any order. */
function manualClient() {
  const reads: Deferred<unknown>[] = [];
  const writes: Deferred<unknown>[] = [];
  const client = {
    listToolPermissions: vi.fn(() => {
      const read = deferred<unknown>();
      reads.push(read);
      return read.promise;
    }),
    setToolPermission: vi.fn(() => {
      const write = deferred<unknown>();
      writes.push(write);
      return write.promise;
    }),
  };
  return { client, reads, writes };
}

afterEach(() => {
  vi.useRealTimers();
});

describe("always-allow store", () => {
  it("keeps a newer read when an older one answers last", async () => {
    const { client, reads } = manualClient();
    const store = createAlwaysAllowStore(client);
    const older = store.hydrate();
    const newer = store.hydrate();
    reads[1]!.resolve([allow("slack_post_message")]);
    await newer;
    reads[0]!.resolve([allow("jira_create_issue"), { toolName: "slack_post_message", effect: "deny", expiresAt: null }]);
    await older;

    expect(store.isAllowed("slack_post_message")).toBe(true);
    expect(store.isAllowed("jira_create_issue")).toBe(false);
  });

  it("keeps an allow made while a read was in flight, through that read and an older one", async () => {
    const { client, reads, writes } = manualClient();
    const store = createAlwaysAllowStore(client);
    const older = store.hydrate();
    const newer = store.hydrate();
    const allowing = store.allow("jira_create_issue");
    writes[0]!.resolve({});
    await allowing;
    reads[1]!.resolve([allow("rovo_search")]);
    await newer;
    reads[0]!.resolve([]);
    await older;

    expect(store.isAllowed("jira_create_issue")).toBe(true);
    // A write happened during the newer read, so its (possibly stale) allows are not taken.
    expect(store.isAllowed("rovo_search")).toBe(false);
  });

  it("drops an allow the gateway no longer holds and takes new ones", async () => {
    const { client, reads, writes } = manualClient();
    const store = createAlwaysAllowStore(client);
    const allowing = store.allow("jira_create_issue");
    writes[0]!.resolve({});
    await allowing;
    const first = store.hydrate();
    reads[0]!.resolve([allow("jira_create_issue")]);
    await first;
    const second = store.hydrate();
    reads[1]!.resolve([allow("rovo_search"), { toolName: "jira_search_issues", effect: "ask", expiresAt: null }]);
    await second;

    expect(store.isAllowed("jira_create_issue")).toBe(false);
    expect(store.isAllowed("rovo_search")).toBe(true);
    expect(store.isAllowed("jira_search_issues")).toBe(false);
  });

  it("withdraws an allow whose write fails", async () => {
    const { client, writes } = manualClient();
    const store = createAlwaysAllowStore(client);
    const allowing = store.allow("jira_create_issue");
    expect(store.isAllowed("jira_create_issue")).toBe(true);
    writes[0]!.reject(new Error("chat error: 500"));
    await allowing;

    expect(client.setToolPermission).toHaveBeenCalledWith("jira_create_issue", "allow");
    expect(store.isAllowed("jira_create_issue")).toBe(false);
  });

  it("approves a time-limited allow only until it expires, and never an unparsable one", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-12-16T12:00:00Z") });
    const { client, reads } = manualClient();
    const store = createAlwaysAllowStore(client);
    const hydrating = store.hydrate();
    reads[0]!.resolve([
      allow("slack_post_message", "2026-12-15T12:00:00Z"),
      allow("ms_send_mail", "2026-12-17T12:00:00Z"),
      allow("sf_update", "soon"),
    ]);
    await hydrating;

    expect(store.isAllowed("slack_post_message")).toBe(false);
    expect(store.isAllowed("sf_update")).toBe(false);
    expect(store.isAllowed("ms_send_mail")).toBe(true);
    vi.setSystemTime(Date.parse("2026-12-17T12:00:00Z"));
    expect(store.isAllowed("ms_send_mail")).toBe(false);
  });

  it("forgets a revoked tool and ignores a failed read", async () => {
    const { client, reads, writes } = manualClient();
    const store = createAlwaysAllowStore(client);
    const allowing = store.allow("jira_create_issue");
    writes[0]!.resolve({});
    await allowing;
    const hydrating = store.hydrate();
    reads[0]!.reject(new Error("offline"));
    await hydrating;
    expect(store.isAllowed("jira_create_issue")).toBe(true);

    store.revoke("jira_create_issue");
    expect(store.isAllowed("jira_create_issue")).toBe(false);
  });
});
