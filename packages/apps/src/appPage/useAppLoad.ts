import { useCallback, useEffect, useState } from "react";
import type { AppsClient } from "../client/appsClient";
import type { AppSource } from "../client/appSource";
import type { AppDetail } from "../client/appSummary";
import { loadApp, type LoadState } from "./loadApp";

export interface AppLoad {
  state: LoadState;
  /** Forgets what was loaded and loads again from the start. */
  reload(): void;
  /** Takes a detail (and source) read again after a change, without leaving the ready state. */
  refreshed(detail: AppDetail, source?: AppSource): void;
}

/** Loads an app once per id (and again on reload); answers for an id the page has left are dropped. */
export function useAppLoad(apps: AppsClient, appId: string, navigate: (path: string) => void): AppLoad {
  const [state, setState] = useState<LoadState>({ kind: "loading" });
  const [loads, setLoads] = useState(0);

  useEffect(() => {
    let live = true;
    setState({ kind: "loading" });
    void loadApp(apps, appId).then((outcome) => {
      if (!live) return;
      if (outcome.kind === "redirect") navigate(outcome.route);
      else setState(outcome);
    });
    return () => {
      live = false;
    };
  }, [apps, appId, navigate, loads]);

  const reload = useCallback(() => setLoads((count) => count + 1), []);
  const refreshed = useCallback((detail: AppDetail, source?: AppSource) => {
    setState((current) => (current.kind === "ready" ? { kind: "ready", detail, source: source ?? current.source } : current));
  }, []);
  return { state, reload, refreshed };
}
