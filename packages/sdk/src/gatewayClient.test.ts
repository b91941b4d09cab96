// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GatewayAuthError } from "./errors";
import { createGatewayClient, MAX_RESOLVE_OIDS, type GatewayClientOptions } from "./gatewayClient";
import { fakeFetch, json, text } from "./testing/fakeFetch";

const BASE = "https://gw.example";
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function setup(reply?: Parameters<typeof fakeFetch>[0], options: Partial<GatewayClientOptions> = {}) {
  const fake = fakeFetch(reply);
  const gateway = createGatewayClient({
    gatewayBaseUrl: BASE,
    auth: { getToken: () => "tok" },
    appId: "shell",
    fetchImpl: fake.fetchImpl,
    ...options,
  });
  return { gateway, calls: fake.calls };
}

beforeEach(() => sessionStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("standard headers", () => {
  it.each([
    { token: "tok", appId: "shell", expected: { Authorization: "Bearer tok", "X-Orvia-App": "shell" } },
    { token: null, appId: "shell", expected: { "X-Orvia-App": "shell" } },
    { token: "tok", appId: undefined, expected: { Authorization: "Bearer tok" } },
    { token: "tok", appId: "", expected: { Authorization: "Bearer tok" } },
  ])("token $token, app id $appId", async ({ token, appId, expected }) => {
    const { gateway, calls } = setup(json(200, {}), { auth: { getToken: () => token }, appId });
    await gateway.requestJson("GET", "/chat/threads");
    const sessionId = sessionStorage.getItem("orvia_studio_session_id");
    expect(calls[0]!.headers).toEqual({
      "Content-Type": "application/json",
      "X-Orvia-Session-Id": sessionId,
      ...expected,
    });
  });

  it("reads the token on every request, so a client built before sign-in sends it later", async () => {
    let token: string | null = null;
    const { gateway, calls } = setup(json(200, {}), { auth: { getToken: () => token } });
    await gateway.requestJson("GET", "/a");
    token = "fresh";
    await gateway.requestJson("GET", "/a");
    expect(calls.map((call) => call.headers["Authorization"])).toEqual([undefined, "Bearer fresh"]);
  });

  it.each([
    ["getProfile", (g: ReturnType<typeof setup>["gateway"]) => g.getProfile(), `${BASE}/api/me`],
    ["getConnections", (g: ReturnType<typeof setup>["gateway"]) => g.getConnections(), `${BASE}/api/connections`],
  ])("%s sends the standard headers without Content-Type", async (_name, call, url) => {
    const { gateway, calls } = setup(json(200, { connections: [] }));
    await call(gateway);
    expect(calls[0]!.url).toBe(url);
    expect(Object.keys(calls[0]!.headers).sort()).toEqual(["Authorization", "X-Orvia-App", "X-Orvia-Session-Id"]);
  });

  it("sends a JSON body only when one is given", async () => {
    const { gateway, calls } = setup(json(200, {}));
    await gateway.requestJson("POST", "/chat/threads", { title: "t" });
    await gateway.requestJson("DELETE", "/chat/threads/x");
    expect(calls.map((call) => [call.method, call.body])).toEqual([
      ["POST", '{"title":"t"}'],
      ["DELETE", undefined],
    ]);
  });

  it("refuses a path that does not start with '/' so the token cannot leave the gateway host", async () => {
    const { gateway, calls } = setup();
    await expect(gateway.requestJson("GET", ".evil.example/steal")).rejects.toThrow('must start with "/"');
    await expect(gateway.postProviderAction("@evil.example/")).rejects.toThrow('must start with "/"');
    expect(calls).toHaveLength(0);
  });
});

describe("session id", () => {
  it("is created by the first request of a tab, kept across reloads and differs in a new tab", async () => {
    const { gateway, calls } = setup();
    await gateway.requestJson("GET", "/a");
    const first = calls[0]!.headers["X-Orvia-Session-Id"];
    expect(first).toMatch(UUID_V4);
    expect(sessionStorage.getItem("orvia_studio_session_id")).toBe(first);

    await setup().gateway.requestJson("GET", "/a");
    await gateway.requestJson("GET", "/a");
    expect(calls[1]!.headers["X-Orvia-Session-Id"]).toBe(first);

    sessionStorage.clear();
    await gateway.requestJson("GET", "/a");
    expect(calls[2]!.headers["X-Orvia-Session-Id"]).toMatch(UUID_V4);
    expect(calls[2]!.headers["X-Orvia-Session-Id"]).not.toBe(first);
  });

  it("falls back to one in-memory id per page when sessionStorage throws", async () => {
    sessionStorage.setItem("orvia_studio_session_id", "stored-id");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const first = setup();
    const second = setup(json(200, { announcements: [] }));
    await first.gateway.requestJson("GET", "/a");
    await first.gateway.requestJson("GET", "/b");
    await second.gateway.getAnnouncements();

    const [id, ...rest] = [...first.calls, ...second.calls].map((call) => call.headers["X-Orvia-Session-Id"]);
    expect(id).toMatch(UUID_V4);
    expect(id).not.toBe("stored-id");
    expect(rest).toEqual([id, id]);
  });
});

describe("error mapping", () => {
  it.each([
    { response: json(500, { error: "boom" }), message: "boom" },
    { response: text(500, "<html>proxy error</html>"), message: "gateway error: 500" },
    { response: json(404, { reason: "missing" }), message: "gateway error: 404" },
    { response: json(403, { error: "" }), message: "gateway error: 403" },
    { response: json(409, { error: { nested: true } }), message: "gateway error: 409" },
  ])("$response.status → $message", async ({ response, message }) => {
    const error = await setup(response).gateway.requestJson("GET", "/a").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(GatewayAuthError);
    expect((error as Error).message).toBe(message);
  });

  it("raises GatewayAuthError on 401 from mapped calls and from getConnections", async () => {
    for (const call of [
      (g: ReturnType<typeof setup>["gateway"]) => g.requestJson("GET", "/a"),
      (g: ReturnType<typeof setup>["gateway"]) => g.getProfile(),
      (g: ReturnType<typeof setup>["gateway"]) => g.getConnections(),
      (g: ReturnType<typeof setup>["gateway"]) => g.invokeTool("x"),
    ]) {
      const error = await call(setup(json(401, { error: "expired" })).gateway).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(GatewayAuthError);
      expect((error as Error).message).toBe("unauthorized");
    }
  });

  it("getConnections reports only the status and leaves the body unread", async () => {
    const response = json(500, { error: "boom" });
    const { gateway } = setup(() => response);
    await expect(gateway.getConnections()).rejects.toThrow(/^gateway error: 500$/);
    expect(response.bodyUsed).toBe(false);
  });

  it("fails with the parser's error when a success body is not JSON", async () => {
    await expect(setup(text(200, "not json")).gateway.requestJson("GET", "/a")).rejects.toThrow(SyntaxError);
  });

  it("passes network failures through", async () => {
    await expect(setup(new TypeError("Failed to fetch")).gateway.getProfile()).rejects.toThrow("Failed to fetch");
  });
});

describe("getEngagement", () => {
  const valid = {
    ranking_suppressed: false,
    rank: 3,
    percentile: 92.5,
    current_streak_days: 4,
    longest_streak_days: 10,
    active_days_this_month: 0,
    distinct_connectors: 2,
    cohort_size: 40,
    trophy: { month: "2026-02", display_name: "Streak keeper" },
  };

  it("returns a valid report as received", async () => {
    const { gateway, calls } = setup(json(200, { ...valid, extra: "kept" }));
    await expect(gateway.getEngagement()).resolves.toEqual({ ...valid, extra: "kept" });
    expect(calls[0]!.url).toBe(`${BASE}/api/me/engagement`);
  });

  it.each([
    ["ranking suppressed and no rank", { ranking_suppressed: true, rank: null, percentile: null, trophy: null }],
    ["percentile at the bounds", { percentile: 0 }],
    ["percentile 100", { percentile: 100 }],
  ])("accepts %s", async (_case, patch) => {
    await expect(setup(json(200, { ...valid, ...patch })).gateway.getEngagement()).resolves.toMatchObject(patch);
  });

  it.each([
    ["a null body", null],
    ["trophy missing rather than null", { ...valid, trophy: undefined }],
    ["ranking_suppressed as text", { ...valid, ranking_suppressed: "false" }],
    ["rank 0", { ...valid, rank: 0 }],
    ["a fractional rank", { ...valid, rank: 1.5 }],
    ["percentile above 100", { ...valid, percentile: 100.5 }],
    ["a negative streak", { ...valid, current_streak_days: -1 }],
    ["a fractional cohort", { ...valid, cohort_size: 2.5 }],
    ["an unsafe integer count", { ...valid, distinct_connectors: 2 ** 53 }],
    ["a missing count", { ...valid, longest_streak_days: undefined }],
    ["trophy month 13", { ...valid, trophy: { month: "2026-13", display_name: "x" } }],
    ["trophy month without zero padding", { ...valid, trophy: { month: "2026-2", display_name: "x" } }],
    ["trophy without a display name", { ...valid, trophy: { month: "2026-02" } }],
  ])("rejects %s", async (_case, body) => {
    await expect(setup(json(200, body)).gateway.getEngagement()).rejects.toThrow("Invalid engagement report");
  });
});

describe("probes", () => {
  it.each([
    ["a 200", json(200, {}), true],
    ["a 401", json(401, {}), true],
    ["a 503", text(503, ""), true],
    ["a network failure", new TypeError("Failed to fetch"), false],
  ])("checkReachable with %s, sending no headers", async (_case, reply, reachable) => {
    const { gateway, calls } = setup(reply);
    await expect(gateway.checkReachable()).resolves.toBe(reachable);
    expect(calls[0]).toMatchObject({ url: `${BASE}/api/connections`, method: "GET", headers: {} });
  });

  it.each([
    ["onCorpNetwork true", json(200, { onCorpNetwork: true }), true],
    ["onCorpNetwork false", json(200, { onCorpNetwork: false }), false],
    ["onCorpNetwork as text", json(200, { onCorpNetwork: "true" }), null],
    ["a body that is not JSON", text(200, "ok"), null],
    ["a 500 saying true", json(500, { onCorpNetwork: true }), null],
    ["a network failure", new TypeError("Failed to fetch"), null],
  ])("checkCorpNetwork with %s, sending no headers", async (_case, reply, onCorpNetwork) => {
    const { gateway, calls } = setup(reply);
    await expect(gateway.checkCorpNetwork()).resolves.toBe(onCorpNetwork);
    expect(calls[0]).toMatchObject({ url: `${BASE}/api/network`, headers: {} });
  });

  it("gives up after 4 seconds without an answer", async () => {
    vi.useFakeTimers();
    try {
      const hang = (request: { signal: AbortSignal | undefined }) =>
        new Promise<Response>((_resolve, reject) =>
          request.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
        );
      const { gateway } = setup(hang);
      const reachable = gateway.checkReachable();
      const onCorp = gateway.checkCorpNetwork();
      await vi.advanceTimersByTimeAsync(3999);
      let settled = false;
      void Promise.race([reachable, onCorp]).then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(0);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      await expect(reachable).resolves.toBe(false);
      await expect(onCorp).resolves.toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("announcements", () => {
  it("normalises every row and sends the limit", async () => {
    const { gateway, calls } = setup(
      json(200, {
        announcements: [
          {
            announcementId: "a1",
            title: "Hello",
            body: "Text",
            category: "news",
            source: "admin",
            createdByOid: "o1",
            createdAt: "2026-01-01T00:00:00Z",
            updatedAt: "2026-01-02T00:00:00Z",
            linkUrl: "https://intranet.example/post",
            pinned: 1,
            status: "published",
            publishedAt: "2026-01-01T00:00:00Z",
            expiresAt: "",
            submittedByOid: "o2",
          },
          { title: 7, linkUrl: "javascript:alert(1)", status: "deleted", pinned: "" },
          "not a row",
        ],
      }),
    );
    const rows = await gateway.getAnnouncements(5);
    expect(calls[0]!.url).toBe(`${BASE}/api/announcements?limit=5`);
    expect(rows[0]).toEqual({
      announcementId: "a1",
      title: "Hello",
      body: "Text",
      category: "news",
      source: "admin",
      createdByOid: "o1",
      createdAt: "2026-01-01T00:00:00Z",
      updatedAt: "2026-01-02T00:00:00Z",
      linkUrl: "https://intranet.example/post",
      pinned: true,
      status: "published",
      publishedAt: "2026-01-01T00:00:00Z",
      expiresAt: null,
      submittedByOid: "o2",
    });
    const empty = {
      announcementId: "",
      title: "",
      body: "",
      category: "",
      source: "",
      createdByOid: "",
      createdAt: "",
      updatedAt: "",
      linkUrl: null,
      pinned: false,
      status: "draft",
      publishedAt: null,
      expiresAt: null,
      submittedByOid: null,
    };
    expect(rows.slice(1)).toEqual([empty, empty]);
  });

  it.each([
    ["http://intranet.example/", "http://intranet.example/"],
    ["ftp://files.example/x", null],
    ["data:text/html,hi", null],
    ["/relative/path", null],
    ["", null],
  ])("keeps linkUrl %j as %j", async (linkUrl, kept) => {
    const rows = await setup(json(200, { announcements: [{ linkUrl }] })).gateway.getAnnouncements();
    expect(rows[0]!.linkUrl).toBe(kept);
  });

  it("reads a payload without a list as no announcements and sends no limit when none is given", async () => {
    const { gateway, calls } = setup(json(200, { announcements: { a: 1 } }));
    await expect(gateway.getAnnouncements()).resolves.toEqual([]);
    expect(calls[0]!.url).toBe(`${BASE}/api/announcements`);
  });
});

describe("people directory", () => {
  it.each([
    [{}, "/api/people"],
    [{ q: "" }, "/api/people?q="],
    [{ includeInactive: false }, "/api/people"],
    [{ q: "ann lee", department: "R&D", includeInactive: true, limit: 25 }, "/api/people?q=ann+lee&department=R%26D&includeInactive=true&limit=25"],
    [{ limit: 0 }, "/api/people?limit=0"],
  ])("searchPeople(%o) requests %s", async (options, path) => {
    const { gateway, calls } = setup(json(200, { people: [{ oid: "o1" }] }));
    await expect(gateway.searchPeople(options)).resolves.toEqual([{ oid: "o1" }]);
    expect(calls[0]!.url).toBe(BASE + path);
  });

  it.each([
    ["searchPeople", (g: ReturnType<typeof setup>["gateway"]) => g.searchPeople(), { people: null }],
    ["listDepartments", (g: ReturnType<typeof setup>["gateway"]) => g.listDepartments(), { departments: "x" }],
  ])("%s reads a malformed list as empty", async (_name, call, body) => {
    await expect(call(setup(json(200, body)).gateway)).resolves.toEqual([]);
  });

  it("resolvePeople refuses more than the maximum without a request and never truncates", async () => {
    const { gateway, calls } = setup();
    const oids = Array.from({ length: MAX_RESOLVE_OIDS + 1 }, (_, i) => `o${i}`);
    await expect(gateway.resolvePeople(oids)).rejects.toThrow("resolvePeople accepts at most 200 oids, got 201");
    await expect(gateway.resolvePeople([])).resolves.toEqual({});
    expect(calls).toHaveLength(0);
  });

  it("resolvePeople posts up to the maximum and returns the record", async () => {
    const people = { o0: { displayName: "Ann", active: false } };
    const { gateway, calls } = setup(json(200, { people }));
    const oids = Array.from({ length: MAX_RESOLVE_OIDS }, (_, i) => `o${i}`);
    await expect(gateway.resolvePeople(oids)).resolves.toEqual(people);
    expect(calls[0]).toMatchObject({ url: `${BASE}/api/people/resolve`, method: "POST", body: JSON.stringify({ oids }) });
  });

  it.each([null, ["o1"], "x"])("resolvePeople reads people %j as an empty record", async (people) => {
    await expect(setup(json(200, { people })).gateway.resolvePeople(["o1"])).resolves.toEqual({});
  });
});

describe("invokeTool", () => {
  it("posts the arguments to the encoded tool name and returns the result", async () => {
    const { gateway, calls } = setup(json(200, { result: { value: [1] } }));
    await expect(gateway.invokeTool("jira search/v2", { q: "x" })).resolves.toEqual({ value: [1] });
    await gateway.invokeTool("ms_directory_lookup");
    expect(calls.map((call) => [call.url, call.body])).toEqual([
      [`${BASE}/api/tools/jira%20search%2Fv2`, '{"arguments":{"q":"x"}}'],
      [`${BASE}/api/tools/ms_directory_lookup`, '{"arguments":{}}'],
    ]);
  });

  it.each(["", ".", ".."])("refuses the tool name %j without a request", async (name) => {
    const { gateway, calls } = setup();
    await expect(gateway.invokeTool(name)).rejects.toThrow("invalid path segment");
    expect(calls).toHaveLength(0);
  });

  it("carries the gateway's message for tool failures", async () => {
    await expect(setup(json(403, { error: "access denied" })).gateway.invokeTool("t")).rejects.toThrow("access denied");
  });
});

describe("trackAction", () => {
  it("posts a valid action and resolves whatever the gateway answers", async () => {
    for (const reply of [new Response(null, { status: 204 }), json(422, { error: "undeclared action" }), new TypeError("offline")]) {
      const { gateway, calls } = setup(reply);
      await expect(gateway.trackAction("invoice_filed")).resolves.toBeUndefined();
      expect(calls[0]).toMatchObject({ url: `${BASE}/api/apps/actions`, method: "POST", body: '{"action":"invoice_filed"}' });
    }
  });

  it.each([
    ["Invoice_filed", 'trackAction: ignoring invalid action name "Invoice_filed"'],
    ["invoice-filed", 'trackAction: ignoring invalid action name "invoice-filed"'],
    ["1st_action", 'trackAction: ignoring invalid action name "1st_action"'],
    ["a".repeat(65), `trackAction: ignoring invalid action name "${"a".repeat(65)}"`],
    ["", 'trackAction: ignoring invalid action name ""'],
    [42, "trackAction: ignoring invalid action name (number)"],
    [null, "trackAction: ignoring invalid action name (object)"],
  ])("warns about %j and sends nothing", async (name, warning) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { gateway, calls } = setup();
    await expect(gateway.trackAction(name)).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(warning);
    expect(calls).toHaveLength(0);
  });

  it("accepts a name of 64 characters", async () => {
    const { gateway, calls } = setup();
    await gateway.trackAction("a".repeat(64));
    expect(calls).toHaveLength(1);
  });

  it("does nothing without an app id", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { gateway, calls } = setup(json(200, {}), { appId: undefined });
    await gateway.trackAction("invoice_filed");
    await gateway.trackAction("Bad-Name");
    expect(calls).toHaveLength(0);
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("postProviderAction", () => {
  it.each([
    ["a JSON answer", json(200, { started: true }), { started: true }],
    ["an empty answer", new Response(null, { status: 204 }), {}],
    ["a text answer", text(200, "ok"), {}],
  ])("returns %s as %o", async (_case, reply, result) => {
    const { gateway, calls } = setup(reply);
    await expect(gateway.postProviderAction("/api/providers/jira/connect")).resolves.toEqual(result);
    expect(calls[0]).toMatchObject({ url: `${BASE}/api/providers/jira/connect`, method: "POST", body: undefined });
  });

  it("sends the body when one is given and maps errors", async () => {
    const { gateway, calls } = setup(json(502, { error: "provider down" }));
    await expect(gateway.postProviderAction("/api/providers/x", { a: 1 })).rejects.toThrow("provider down");
    expect(calls[0]!.body).toBe('{"a":1}');
  });
});

describe("images", () => {
  it("posts the preset and description with the app header and returns the new id", async () => {
    const { gateway, calls } = setup(json(201, { imageId: "3f2b8c1e-0a4d-4e6f-9b7a-1c2d3e4f5a6b" }));
    await expect(gateway.generateImage("agent-art", "A fox reading reports")).resolves.toBe(
      "3f2b8c1e-0a4d-4e6f-9b7a-1c2d3e4f5a6b",
    );
    expect(calls[0]).toMatchObject({ url: BASE + "/api/images", method: "POST" });
    expect(JSON.parse(calls[0]!.body!)).toEqual({ preset: "agent-art", description: "A fox reading reports" });
    expect(calls[0]!.headers["X-Orvia-App"]).toBe("shell");
  });

  it("refuses an answer without an id", async () => {
    const { gateway } = setup(json(201, {}));
    await expect(gateway.generateImage("agent-art", "x")).rejects.toThrow("Invalid image answer");
  });

  it("builds the image address with the id as one encoded segment", () => {
    const { gateway } = setup();
    expect(gateway.imageUrl("3f2b8c1e-0a4d-4e6f-9b7a-1c2d3e4f5a6b")).toBe(
      BASE + "/api/images/3f2b8c1e-0a4d-4e6f-9b7a-1c2d3e4f5a6b",
    );
    expect(gateway.imageUrl("a/../b")).toBe(BASE + "/api/images/a%2F..%2Fb");
    expect(() => gateway.imageUrl("..")).toThrow();
  });
});
