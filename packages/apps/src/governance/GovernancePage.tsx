import { GatewayAuthError } from "@orvia-studio/sdk";
import { useEffect, useMemo, useReducer, useState } from "react";
import type { AppSummary } from "../client/appSummary";
import type { AppsDeps } from "../catalog/deps";
import { createOwnerNames } from "../people/ownerNames";
import { reachSummary, VISIBILITY_WORDING } from "../rules/presentation";
import { governanceFigures, inventoryRows, type InventoryFilter } from "./inventory";

type State = { kind: "loading" } | { kind: "ready"; apps: AppSummary[] } | { kind: "auth" } | { kind: "forbidden" } | { kind: "error" };

const FILTERS: readonly { key: InventoryFilter; label: string }[] = [
  { key: "all", label: "All apps" },
  { key: "reaches", label: "Reaches a system" },
  { key: "unapproved", label: "Nobody has approved it" },
];

export function GovernancePage({ deps }: { deps: AppsDeps }) {
  const [state, setState] = useState<State>({ kind: "loading" });
  const [filter, setFilter] = useState<InventoryFilter>("all");
  const [attempt, retry] = useReducer((count: number) => count + 1, 0);
  const names = useMemo(() => createOwnerNames((oid) => deps.apps.lookupPerson(oid)), [deps]);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);

  useEffect(() => names.subscribe(namesArrived), [names]);
  useEffect(() => {
    let live = true;
    setState({ kind: "loading" });
    deps.apps.governance().then(
      (apps) => {
        if (!live) return;
        setState({ kind: "ready", apps });
        void names.resolve(apps.map((app) => app.ownerOid));
      },
      (error: unknown) => {
        if (!live) return;
        if (error instanceof GatewayAuthError) setState({ kind: "auth" });
        else setState({ kind: error instanceof Error && error.message === "not found or no access" ? "forbidden" : "error" });
      },
    );
    return () => {
      live = false;
    };
  }, [deps, names, attempt]);

  if (state.kind === "loading") return <p className="apps-status">Loading the app inventory…</p>;
  if (state.kind === "auth") {
    return (
      <div className="apps-governance">
        <h1>Governance</h1>
        <p>Your session expired. Sign in again to see the app inventory.</p>
        <button type="button" onClick={deps.bounce}>
          Sign in
        </button>
      </div>
    );
  }
  if (state.kind === "forbidden") {
    return (
      <div className="apps-governance">
        <p>
          Governance is not available to your account. It lists every app in the organization, including private ones, so it is limited
          to app administrators.
        </p>
      </div>
    );
  }
  if (state.kind === "error") {
    return (
      <div className="apps-governance">
        <p>Couldn’t load the app inventory.</p>
        <button type="button" onClick={retry}>
          Try again
        </button>
      </div>
    );
  }

  const figures = governanceFigures(state.apps);
  const rows = inventoryRows(state.apps, filter);
  return (
    <div className="apps-governance">
      <h1>Governance</h1>
      <p>Every app at Brinwell, what it touches, and who has trusted it.</p>
      <dl className="apps-figures">
        <div>
          <dt>Apps at Brinwell</dt>
          <dd>{figures.total}</dd>
          <dd className="apps-hint">Every live app, private ones included</dd>
        </div>
        <div>
          <dt>Reach a real system</dt>
          <dd>{figures.reaching}</dd>
          <dd className="apps-hint">{figures.reachingNote}</dd>
        </div>
        <div>
          <dt>Can write or send</dt>
          <dd>Coming soon</dd>
          <dd className="apps-hint">Needs an authoritative read/write classification per tool</dd>
        </div>
        <div>
          <dt>Unopened in 90 days</dt>
          <dd>Coming soon</dd>
          <dd className="apps-hint">Needs per-open telemetry</dd>
        </div>
      </dl>
      <p className="apps-hint">
        Two of these cannot be answered yet. Orvia counts total opens but does not record when an app was last opened, so anything over a
        time window is unavailable; and whether a tool writes or only reads is decided per connector at connection time, not from its
        name.
      </p>
      <div role="radiogroup" aria-label="Filter" className="apps-modes">
        {FILTERS.map((entry) => (
          <label key={entry.key}>
            <input type="radio" name="apps-governance-filter" checked={filter === entry.key} onChange={() => setFilter(entry.key)} />
            {entry.label}
          </label>
        ))}
      </div>
      {rows.length === 0 ? (
        <p>{state.apps.length === 0 ? "Nobody has made an app yet." : "No apps match this filter."}</p>
      ) : (
        <table className="apps-inventory">
          <thead>
            <tr>
              <th>App</th>
              <th>Owner</th>
              <th>Reaches</th>
              <th>Who can open it</th>
              <th>Opens</th>
              <th>People who approved</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((app) => (
              <tr key={app.appId} data-app-id={app.appId}>
                <td>{app.name}</td>
                <td>{names.nameFor(app.ownerOid) ?? "—"}</td>
                <td>{reachSummary(app.manifest) ?? "Orvia cannot tell"}</td>
                <td>{VISIBILITY_WORDING[app.visibility].owners}</td>
                <td>{app.viewCount}</td>
                <td>{app.granteeCount}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
