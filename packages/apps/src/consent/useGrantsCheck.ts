import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { BridgeAccess, HostBridge } from "../artifactBridge/hostBridge";
import type { ToolProxy } from "../artifactBridge/toolProxy";
import type { AppManifest } from "../client/appSummary";
import type { AccessDecision } from "./accessDecision";
import type { GrantsClient } from "./grantsClient";
import { asksForAccess, grantsOutcome, type FrameAccess, type GrantsOutcome } from "./grantsOutcome";

export interface ConsentDeps {
  grants: GrantsClient;
  /** Tools and the model as the artifact app itself, so its usage is counted for it. */
  toolProxyFor(appId: string): ToolProxy;
}

export interface GrantsCheckInput {
  appId: string;
  latestVersion: number;
  manifest: AppManifest | null;
  /** The frame's bridge while a frame exists. */
  bridge: HostBridge | null;
  /** False while the page is not showing a loaded app; each time it turns true the check runs. */
  ready: boolean;
}

export interface GrantsAlert {
  id: "grants";
  text: string;
  action: { label: string; run(): void };
}

export interface GrantsCheck {
  /** Null until the first check of this app version has answered. */
  decision: AccessDecision | null;
  alert: GrantsAlert | null;
  /** The consent sheet is wanted: something is missing and the user has not yet answered or dismissed it. */
  consentWanted: boolean;
  /** Reads the grants again and passes what they allow to the frame. */
  check(): void;
  /** The user allowed something in the consent sheet. */
  markAnswered(): void;
  /** The user closed the consent sheet without allowing anything; holding nothing, the frame is refused at once. */
  markDismissed(): void;
}

export const GRANTS_ALERT_TEXT = "Orvia could not confirm what you allowed, so this app is running without access.";

function bridgeAccess(access: FrameAccess, proxy: ToolProxy): BridgeAccess {
  return access.kind === "granted" ? { ...access, proxy } : access;
}

/** Decides what the app's frame may call from the caller's grants, and keeps the frame's bridge told. */
export function useGrantsCheck(deps: ConsentDeps, { appId, latestVersion, manifest, bridge, ready }: GrantsCheckInput): GrantsCheck {
  const [outcome, setOutcome] = useState<GrantsOutcome | null>(null);
  const [consentClosed, setConsentClosed] = useState(false);
  // Read by checks already under way, which must see a close that happened while they waited.
  const closed = useRef(false);
  const sequence = useRef(0);
  const manifestKey = JSON.stringify(manifest);
  const latest = useRef({ deps, appId, manifest });
  latest.current = { deps, appId, manifest };
  const proxy = useMemo(() => deps.toolProxyFor(appId), [deps, appId]);

  const check = useCallback(() => {
    const run = ++sequence.current;
    const { deps: current, appId: id, manifest: asked } = latest.current;
    const settle = (grants: readonly string[] | null) => {
      if (run === sequence.current) setOutcome(grantsOutcome(asked, grants, closed.current));
    };
    if (!asksForAccess(asked)) return settle([]);
    current.grants.getGrants(id).then(settle, () => settle(null));
  }, []);

  useEffect(() => {
    sequence.current += 1;
    closed.current = false;
    setConsentClosed(false);
    setOutcome(null);
  }, [appId, latestVersion]);

  useEffect(() => {
    if (ready) check();
  }, [ready, appId, latestVersion, manifestKey, check]);

  useEffect(() => {
    // A new bridge starts undetermined and keeps its queue until told otherwise.
    if (bridge && outcome && outcome.access.kind !== "undetermined") bridge.setAccess(bridgeAccess(outcome.access, proxy));
  }, [bridge, outcome, proxy]);

  const close = useCallback(() => {
    closed.current = true;
    setConsentClosed(true);
  }, []);

  const markDismissed = useCallback(() => {
    close();
    setOutcome((current) => (current && !current.anyAccess ? { ...current, access: { kind: "none" } } : current));
  }, [close]);

  const alert = useMemo<GrantsAlert | null>(
    () => (outcome?.unconfirmed ? { id: "grants", text: GRANTS_ALERT_TEXT, action: { label: "Try again", run: check } } : null),
    [outcome, check],
  );

  return {
    decision: outcome?.decision ?? null,
    alert,
    consentWanted: outcome?.decision.kind === "needed" && !consentClosed,
    check,
    markAnswered: close,
    markDismissed,
  };
}
