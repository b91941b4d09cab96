import { GatewayAuthError } from "@orvia-studio/sdk";
import { useCallback, useEffect, useRef, useState } from "react";
import type { ConnectionsClient } from "./connectionsClient";
import type { ConnectionReport } from "./report";

export interface ReportsState {
  reports: ConnectionReport[] | null;
  error: string | null;
  reload: () => Promise<void>;
}

/**
 * The reports, read at mount and again whenever the window gains focus or the document becomes
 * visible. Only the latest read's answer counts, and none after unmount.
 */
export function useReports(client: ConnectionsClient, onUnauthorized: () => void): ReportsState {
  const [reports, setReports] = useState<ConnectionReport[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const mounted = useRef(true);

  const reload = useCallback(async () => {
    const request = ++latest.current;
    const current = () => mounted.current && request === latest.current;
    try {
      const list = await client.listReports();
      if (!current()) return;
      setReports(list);
      setError(null);
    } catch (failure) {
      if (!current()) return;
      if (failure instanceof GatewayAuthError) return onUnauthorized();
      setError(failure instanceof Error && failure.message !== "" ? failure.message : "Failed to load connections");
    }
  }, [client, onUnauthorized]);

  useEffect(() => {
    mounted.current = true;
    void reload();
    const onFocus = () => void reload();
    const onVisibility = () => {
      if (document.visibilityState === "visible") void reload();
    };
    window.addEventListener("focus", onFocus);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      mounted.current = false;
      window.removeEventListener("focus", onFocus);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [reload]);

  return { reports, error, reload };
}
