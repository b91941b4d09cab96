import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BridgeAccess, HostBridge } from "../artifactBridge/hostBridge";
import type { ToolProxy } from "../artifactBridge/toolProxy";
import type { AppManifest } from "../client/appSummary";
import type { GrantsClient } from "./grantsClient";
import { grantsOutcome, type FrameAccess } from "./grantsOutcome";
import { GRANTS_ALERT_TEXT, useGrantsCheck, type GrantsCheckInput } from "./useGrantsCheck";

const APP = "5d0c9f3e-2b7a-4e18-9c64-1f8a3b2e7d90";
const manifest = (tools: string[], llm = false): AppManifest => ({ tools, llm, dataAdmins: null });

describe("grants check outcome", () => {
  const asks = manifest(["jira_get_issue", "slack_post"], true);
  it.each<[string, AppManifest | null, string[] | null, boolean, string, FrameAccess, boolean]>([
    ["no manifest", null, [], false, "none", { kind: "none" }, false],
    ["a manifest with no tools and no model", manifest([]), [], false, "none", { kind: "none" }, false],
    ["nothing granted, consent not yet answered: calls wait", asks, [], false, "needed", { kind: "undetermined" }, false],
    ["nothing granted after the consent was closed: refused", asks, [], true, "needed", { kind: "none" }, false],
    ["part granted", asks, ["slack_post"], false, "needed", { kind: "granted", tools: ["slack_post"], llm: false }, false],
    ["only the model granted", asks, ["llm:complete"], true, "needed", { kind: "granted", tools: [], llm: true }, false],
    ["everything granted", asks, ["jira_get_issue", "llm:complete", "slack_post"], false, "granted", { kind: "granted", tools: ["jira_get_issue", "slack_post"], llm: true }, false],
    ["the grants could not be read", asks, null, false, "needed", { kind: "none" }, true],
  ])("%s", (_, app, grants, closed, decision, access, unconfirmed) => {
    const outcome = grantsOutcome(app, grants, closed);
    expect(outcome.decision.kind).toBe(decision);
    expect(outcome.access).toEqual(access);
    expect(outcome.unconfirmed).toBe(unconfirmed);
  });

  it("counts everything as missing when the grants could not be read", () => {
    const outcome = grantsOutcome({ tools: ["a_x"], llm: true, dataAdmins: "editors" }, null, false);
    expect(outcome.decision).toMatchObject({ kind: "needed", missing: { tools: ["a_x"], model: true, editorsData: true } });
  });
});

function fakeBridge(): HostBridge & { seen: BridgeAccess["kind"][]; last(): BridgeAccess | undefined } {
  const applied: BridgeAccess[] = [];
  return {
    seen: [],
    setAccess(access) {
      applied.push(access);
      this.seen.push(access.kind);
    },
    detach: () => undefined,
    last: () => applied.at(-1),
  };
}

function grantsReading(answers: (string[] | Error)[]): Pick<GrantsClient, "getGrants"> & { reads: number } {
  const client = {
    reads: 0,
    getGrants: vi.fn(async () => {
      const answer = answers[Math.min(client.reads++, answers.length - 1)]!;
      if (answer instanceof Error) throw answer;
      return answer;
    }),
  };
  return client;
}

function renderCheck(grants: Pick<GrantsClient, "getGrants">, input: Partial<GrantsCheckInput>) {
  const proxy: ToolProxy = { callTool: vi.fn(), complete: vi.fn() };
  const toolProxyFor = vi.fn(() => proxy);
  const deps = { grants: grants as GrantsClient, toolProxyFor };
  const initial: GrantsCheckInput = { appId: APP, latestVersion: 1, manifest: manifest(["a_x", "b_y"]), bridge: null, ready: true, ...input };
  const view = renderHook((props: GrantsCheckInput) => useGrantsCheck(deps, props), { initialProps: initial });
  const settle = () => act(async () => undefined);
  return { ...view, proxy, toolProxyFor, initial, settle };
}

describe("grants check controller", () => {
  afterEach(cleanup);

  it("leaves a frame waiting until the consent is dismissed, then refuses it; a new version asks again", async () => {
    const bridge = fakeBridge();
    const { result, rerender, initial, settle } = renderCheck(grantsReading([[]]), { bridge });
    await settle();
    expect(result.current.consentWanted).toBe(true);
    expect(bridge.seen).toEqual([]);

    act(() => result.current.markDismissed());
    expect(result.current.consentWanted).toBe(false);
    expect(bridge.seen).toEqual(["none"]);

    rerender({ ...initial, bridge, latestVersion: 2 });
    await settle();
    expect(result.current.consentWanted).toBe(true);
    expect(bridge.seen).toEqual(["none"]);
  });

  it("gives a granted frame the app's own tool proxy, and tells a bridge that arrives later", async () => {
    const { result, rerender, initial, proxy, toolProxyFor, settle } = renderCheck(grantsReading([["b_y"]]), {});
    await settle();
    expect(result.current.decision?.kind).toBe("needed");
    const bridge = fakeBridge();
    rerender({ ...initial, bridge });
    expect(bridge.last()).toEqual({ kind: "granted", tools: ["b_y"], llm: false, proxy });
    expect(toolProxyFor).toHaveBeenCalledWith(APP);

    // Holding something, a dismissal keeps the access the user gave.
    act(() => result.current.markDismissed());
    expect(bridge.seen).toEqual(["granted"]);
  });

  it("raises the alert when the grants cannot be read and clears it when Try again succeeds", async () => {
    const bridge = fakeBridge();
    const grants = grantsReading([new Error("down"), ["a_x", "b_y"]]);
    const { result, settle } = renderCheck(grants, { bridge });
    await settle();
    expect(result.current.alert).toMatchObject({ text: GRANTS_ALERT_TEXT, action: { label: "Try again" } });
    expect(bridge.seen).toEqual(["none"]);

    act(() => result.current.alert!.action.run());
    await settle();
    expect(result.current.alert).toBeNull();
    expect(result.current.decision?.kind).toBe("granted");
    expect(result.current.consentWanted).toBe(false);
    expect(bridge.last()).toMatchObject({ kind: "granted", tools: ["a_x", "b_y"] });
  });

  it("reads nothing for an app that asks for nothing, and ignores an answer for an app the page has left", async () => {
    const idle = grantsReading([["a_x"]]);
    const bridge = fakeBridge();
    const quiet = renderCheck(idle, { bridge, manifest: null });
    await quiet.settle();
    expect(idle.getGrants).not.toHaveBeenCalled();
    expect(bridge.seen).toEqual(["none"]);
    expect(quiet.result.current.consentWanted).toBe(false);

    let answer: (grants: string[]) => void = () => undefined;
    const slow = { getGrants: vi.fn(() => new Promise<string[]>((resolve) => (answer = resolve))) };
    const moved = renderCheck(slow, {});
    moved.rerender({ ...moved.initial, appId: "another-app", ready: false });
    await act(async () => answer(["a_x", "b_y"]));
    expect(moved.result.current.decision).toBeNull();
  });
});
