import type { AppManifest } from "../client/appSummary";
import { decideAccess, type AccessDecision } from "./accessDecision";

/** What the frame may call, before the app's own tool proxy is put to it. */
export type FrameAccess = { kind: "none" } | { kind: "undetermined" } | { kind: "granted"; tools: readonly string[]; llm: boolean };

export interface GrantsOutcome {
  decision: AccessDecision;
  access: FrameAccess;
  /** The caller holds at least one of the app's capabilities. */
  anyAccess: boolean;
  /** The grants could not be read, so the app runs without access until a check succeeds. */
  unconfirmed: boolean;
}

/** Whether the app asks for anything the frame can call; without that there is nothing to read. */
export function asksForAccess(manifest: AppManifest | null): boolean {
  return decideAccess(manifest, []).kind !== "none";
}

/**
 * One grants check: `grants` is what the caller holds, or null when it could not be read. `consentClosed`
 * says the consent sheet was dismissed or answered for this app version: only then does holding nothing
 * shut the frame out, so that calls it makes before the user answers wait instead of failing.
 */
export function grantsOutcome(manifest: AppManifest | null, grants: readonly string[] | null, consentClosed: boolean): GrantsOutcome {
  const decision = decideAccess(manifest, grants ?? []);
  if (decision.kind === "none") return { decision, access: { kind: "none" }, anyAccess: false, unconfirmed: false };
  if (grants === null) return { decision, access: { kind: "none" }, anyAccess: false, unconfirmed: true };
  const anyAccess = decision.grantedTools.length > 0 || decision.modelGranted;
  const access: FrameAccess = anyAccess
    ? { kind: "granted", tools: decision.grantedTools, llm: decision.modelGranted }
    : { kind: consentClosed ? "none" : "undetermined" };
  return { decision, access, anyAccess, unconfirmed: false };
}
