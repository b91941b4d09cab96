import { useEffect, useState } from "react";
import { isUnauthorized } from "../client/agentsTransport";
import type { AgentsDeps } from "./deps";

export type Access = "checking" | "allowed" | "denied" | "signed-out";

const isProfile = (value: unknown): boolean =>
  typeof value === "object" && value !== null && Object.keys(value).length > 0;

/**
 * Whether the surface may load. A cached profile lets it start at once; the profile request then
 * confirms, holds back (an empty answer) or signs out. A failure only holds back while still checking.
 */
export function useAccessGate(deps: AgentsDeps): Access {
  const [access, setAccess] = useState<Access>(() => (deps.readCachedProfile() !== null ? "allowed" : "checking"));
  useEffect(() => {
    let live = true;
    deps.gateway.getProfile().then(
      (profile) => live && setAccess(isProfile(profile) ? "allowed" : "denied"),
      (error: unknown) => {
        if (!live) return;
        if (isUnauthorized(error)) setAccess("signed-out");
        else setAccess((state) => (state === "checking" ? "denied" : state));
      },
    );
    return () => {
      live = false;
    };
  }, [deps]);
  return access;
}
