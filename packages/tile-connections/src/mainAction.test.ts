import { describe, expect, it } from "vitest";
import { browserConnectUrl, mainAction, showsDisconnect } from "./mainAction";
import { isAccessDenied, readReport, type ConnectionReport } from "./report";

const CONNECT = "https://gateway.example/connect/x?ticket=t";

function report(fields: Record<string, unknown>): ConnectionReport {
  const read = readReport({ name: "slack", status: "not_connected", connectUrl: CONNECT, ...fields });
  if (read === null) throw new Error("fixture did not read");
  return read;
}

describe("the panel's main action", () => {
  const cases: [string, Record<string, unknown>, ReturnType<typeof mainAction>][] = [
    ["coming soon beats everything", { comingSoon: true, status: "unconfigured", section: "always-on" }, { kind: "disabled", label: "Coming soon" }],
    ["unconfigured beats always-on", { status: "unconfigured", section: "always-on" }, { kind: "disabled", label: "Not available yet" }],
    ["always-on is a badge even with a link", { section: "always-on", status: "ok" }, { kind: "badge", label: "Always on" }],
    ["the GitLab token form replaces the link", { name: "gitlab" }, { kind: "none" }],
    ["the Zoom enable form replaces the link", { name: "zoom-cx" }, { kind: "none" }],
    ["denied access has no link", { rbac: { canConfigure: false, hasAccess: true } }, { kind: "none" }],
    ["GitLab with denied access has neither form nor link", { name: "gitlab", rbac: { canConfigure: false } }, { kind: "none" }],
    ["no valid connect URL, no link", { connectUrl: "javascript:alert(1)" }, { kind: "none" }],
    ["an unparseable connect URL is no link", { connectUrl: "not a url" }, { kind: "none" }],
    ["startUrl stands in for a missing connectUrl", { connectUrl: undefined, startUrl: CONNECT }, { kind: "link", label: "Connect", url: CONNECT }],
    ["degraded reconnects", { status: "degraded" }, { kind: "link", label: "Reconnect", url: CONNECT }],
    ["needs_reconnect reconnects", { status: "needs_reconnect" }, { kind: "link", label: "Reconnect", url: CONNECT }],
    ["ok reconnects", { status: "ok" }, { kind: "link", label: "Reconnect", url: CONNECT }],
    ["refreshable reconnects", { status: "refreshable" }, { kind: "link", label: "Reconnect", url: CONNECT }],
    ["not connected uses the verb", { connectVerb: "Install" }, { kind: "link", label: "Install", url: CONNECT }],
    ["an unknown status connects", { status: "paused" }, { kind: "link", label: "Connect", url: CONNECT }],
  ];
  it.each(cases)("%s", (_name, fields, expected) => {
    expect(mainAction(report(fields))).toEqual(expected);
  });
});

describe("access and disconnect", () => {
  it.each([
    [undefined, false],
    [{}, false],
    [{ hasAccess: false }, true],
    [{ hasAccess: true }, false],
    [{ canConfigure: false, hasAccess: true }, true],
    [{ canConfigure: true, hasAccess: false }, false],
  ])("rbac %j denies access: %s", (rbac, denied) => {
    expect(isAccessDenied(report({ rbac }))).toBe(denied);
  });

  it.each([
    [{}, true],
    [{ canDisconnect: false }, false],
    [{ comingSoon: true }, false],
    [{ status: "unconfigured" }, false],
    [{ section: "always-on" }, false],
    [{ rbac: { hasAccess: false } }, false],
  ])("disconnect shows for %j: %s", (fields, shown) => {
    expect(showsDisconnect(report({ canDisconnect: true, status: "ok", ...fields }))).toBe(shown);
  });

  it("the browser's connect link names the page to return to, keeping the gateway's own query", () => {
    const url = new URL(browserConnectUrl(CONNECT, "http://127.0.0.1:47801/connections?a=1&b=2"));
    expect(url.searchParams.get("ticket")).toBe("t");
    expect(url.searchParams.get("return_to")).toBe("http://127.0.0.1:47801/connections?a=1&b=2");
  });
});
