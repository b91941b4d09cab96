import { afterEach, describe, expect, it, vi } from "vitest";
import { syncTelemetryHook } from "./syncTelemetryHook";
import { fakeBridge, fakeGateway } from "./testing/fakes";

const BASE = "https://gateway.example";
const NOW = new Date("2026-03-04T05:06:07.089Z");

afterEach(() => {
  vi.useRealTimers();
});

function run(options: {
  optedOut?: boolean;
  native: Record<string, unknown>;
  token?: { status: number; body?: unknown } | "throw";
}) {
  const bridge = fakeBridge(options.native);
  const gateway = fakeGateway({
    "/v1/telemetry/token": options.token ?? { status: 200, body: { token: "tel-1" } },
    "/v1/telemetry/enroll": { status: 200 },
  });
  const outcome = syncTelemetryHook({
    hook: bridge.hook,
    gateway: { gatewayBaseUrl: BASE, getToken: () => "session-jwt", fetchImpl: gateway.fetch },
    optedOut: options.optedOut ?? false,
  });
  return { outcome, bridge, gateway };
}

const paths = (requests: { url: string }[]) => requests.map(({ url }) => new URL(url).pathname);
const reported = (requests: { url: string; body: unknown }[]) =>
  requests.filter(({ url }) => url.endsWith("/enroll")).map(({ body }) => body as Record<string, unknown>);

describe("syncTelemetryHook", () => {
  it.each([
    {
      name: "opted out removes the hook",
      optedOut: true,
      native: { telemetry_uninstall: null },
      outcome: "opted_out",
      commands: ["telemetry_uninstall"],
      tokenAsked: false,
    },
    {
      name: "opted out with a failing uninstall",
      optedOut: true,
      native: { telemetry_uninstall: new Error("Permission denied") },
      outcome: "degraded",
      commands: ["telemetry_uninstall"],
      tokenAsked: false,
    },
    {
      name: "no coding agent on the machine",
      native: { telemetry_detect: false },
      outcome: "absent",
      commands: ["telemetry_detect"],
      tokenAsked: false,
    },
    {
      name: "detect answering something truthy but not true",
      native: { telemetry_detect: "true" },
      outcome: "absent",
      commands: ["telemetry_detect"],
      tokenAsked: false,
    },
    {
      name: "token refused with 403",
      native: { telemetry_detect: true },
      token: { status: 403, body: { error: "forbidden" } },
      outcome: "degraded",
      commands: ["telemetry_detect"],
      tokenAsked: true,
    },
    {
      name: "token made of spaces",
      native: { telemetry_detect: true },
      token: { status: 200, body: { token: "  \t " } },
      outcome: "degraded",
      commands: ["telemetry_detect"],
      tokenAsked: true,
    },
    {
      name: "token answer that is not JSON",
      native: { telemetry_detect: true },
      token: { status: 200, body: "<html>" },
      outcome: "degraded",
      commands: ["telemetry_detect"],
      tokenAsked: true,
    },
    {
      name: "token request that cannot reach the gateway",
      native: { telemetry_detect: true },
      token: "throw" as const,
      outcome: "degraded",
      commands: ["telemetry_detect"],
      tokenAsked: true,
    },
    {
      name: "install rejected for a gateway outside the allow-list",
      native: { telemetry_detect: true, telemetry_install: new Error("not an allowed Orvia gateway ingest URL") },
      outcome: "degraded",
      commands: ["telemetry_detect", "telemetry_install"],
      tokenAsked: true,
    },
    {
      name: "installed",
      native: { telemetry_detect: true, telemetry_install: null },
      outcome: "installed",
      commands: ["telemetry_detect", "telemetry_install"],
      tokenAsked: true,
    },
  ])("$name → $outcome, reported once", async ({ optedOut, native, token, outcome, commands, tokenAsked }) => {
    const view = run({ optedOut, native, token });
    await expect(view.outcome).resolves.toBe(outcome);
    expect(view.bridge.calls.map(({ name }) => name)).toEqual(commands);
    expect(paths(view.gateway.requests)).toEqual([
      ...(tokenAsked ? ["/v1/telemetry/token"] : []),
      "/v1/telemetry/enroll",
    ]);
    const [report] = reported(view.gateway.requests);
    expect(report).toMatchObject({ state: outcome, hook_installed: outcome === "installed" });
  });

  it("installs with the issued token and ingest URL and sends the exact enrolment report", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(NOW);
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)");
    const view = run({ native: { telemetry_detect: true, telemetry_install: null } });
    await view.outcome;

    expect(view.bridge.calls[1]).toEqual({
      name: "telemetry_install",
      args: { token: "tel-1", ingestUrl: BASE + "/v1/telemetry/client" },
    });
    const [tokenRequest, enrollRequest] = view.gateway.requests;
    expect(tokenRequest).toEqual({
      url: BASE + "/v1/telemetry/token",
      method: "POST",
      headers: { Authorization: "Bearer session-jwt" },
      body: undefined,
      hasSignal: true,
    });
    expect(enrollRequest).toEqual({
      url: BASE + "/v1/telemetry/enroll",
      method: "POST",
      headers: { Authorization: "Bearer session-jwt", "Content-Type": "application/json" },
      body: {
        ts: "2026-03-04T05:06:07.089Z",
        runtime: { name: "claude_code" },
        companion_version: "0.1.0",
        os: "macos",
        state: "installed",
        otel_configured: false,
        hook_installed: true,
      },
      hasSignal: true,
    });
  });

  it("still resolves when the enrolment report cannot be sent", async () => {
    const bridge = fakeBridge({ telemetry_detect: false });
    const gateway = fakeGateway({ "/v1/telemetry/enroll": "throw" });
    const context = {
      hook: bridge.hook,
      gateway: { gatewayBaseUrl: BASE, getToken: () => null, fetchImpl: gateway.fetch },
      optedOut: false,
    };
    await expect(syncTelemetryHook(context)).resolves.toBe("absent");
  });
});
