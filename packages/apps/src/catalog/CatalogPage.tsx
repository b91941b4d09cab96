import { GatewayAuthError } from "@orvia-studio/sdk";
import { useEffect, useMemo, useReducer, useRef, useState } from "react";
import type { AppDetail, AppSummary } from "../client/appSummary";
import { createOwnerNames } from "../people/ownerNames";
import { errorText } from "../rules/presentation";
import {
  attentionHeadline,
  CATALOG_TABS,
  SORT_OPTIONS,
  visibleApps,
  waitingOnApproval,
  type SortKey,
  type TabKey,
} from "../rules/visibleList";
import { AppCard, type CardActions } from "./AppCard";
import { pinnedAfter, pinnedRestored, withFields } from "./appUpdates";
import { CreateDialog } from "./CreateDialog";
import type { AppsDeps } from "./deps";
import { ReportDialog } from "./ReportDialog";
import { ShareDialog } from "./ShareDialog";
import { pickSignals, toggledNotForMe, toggledUse, type SignalFields } from "./signals";
import { Starters } from "./Starters";

type ListState = { kind: "loading" } | { kind: "ready"; apps: AppSummary[] } | { kind: "auth" } | { kind: "error" };
type OpenDialog = { kind: "create" } | { kind: "share"; detail: AppDetail } | { kind: "report"; app: AppSummary } | null;
type ErrorKind = "pin" | "share" | "signal";

export function CatalogPage({ deps }: { deps: AppsDeps }) {
  const [tab, setTab] = useState<TabKey>("mine");
  const [list, setList] = useState<ListState>({ kind: "loading" });
  const [pinned, setPinned] = useState<AppSummary[]>([]);
  const [search, setSearch] = useState("");
  const [connectedOnly, setConnectedOnly] = useState(false);
  const [needsApproval, setNeedsApproval] = useState(false);
  const [sort, setSort] = useState<SortKey>("updated");
  const [reloads, reload] = useReducer((count: number) => count + 1, 0);
  const [errors, setErrors] = useState<Partial<Record<ErrorKind, string>>>({});
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const names = useMemo(() => createOwnerNames((oid) => deps.apps.lookupPerson(oid)), [deps]);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);
  const signalling = useRef(new Set<string>());
  const shareRequest = useRef(0);

  useEffect(() => names.subscribe(namesArrived), [names]);

  useEffect(() => {
    let live = true;
    setList({ kind: "loading" });
    const scope = CATALOG_TABS.find((entry) => entry.key === tab)!.scope;
    deps.apps.list(scope).then(
      (apps) => {
        if (!live) return;
        setList({ kind: "ready", apps });
        void names.resolve(apps.map((app) => app.ownerOid));
      },
      (error: unknown) => {
        if (live) setList({ kind: error instanceof GatewayAuthError ? "auth" : "error" });
      },
    );
    return () => {
      live = false;
    };
  }, [deps, names, tab, reloads]);

  useEffect(() => {
    let live = true;
    deps.apps.listPinned().then(
      (apps) => {
        if (!live) return;
        setPinned(apps);
        void names.resolve(apps.map((app) => app.ownerOid));
      },
      () => live && setPinned([]),
    );
    return () => {
      live = false;
    };
  }, [deps, names, reloads]);

  const showError = (kind: ErrorKind, message: string | undefined) => setErrors((shown) => ({ ...shown, [kind]: message }));
  const changeApp = (appId: string, fields: Partial<AppSummary>) => {
    setList((state) => (state.kind === "ready" ? { kind: "ready", apps: withFields(state.apps, appId, fields) } : state));
    setPinned((apps) => withFields(apps, appId, fields));
  };

  const sendSignal = (app: AppSummary, next: SignalFields, send: Promise<void>, failure: string) => {
    const before = pickSignals(app);
    changeApp(app.appId, next);
    send.then(
      () => showError("signal", undefined),
      () => {
        changeApp(app.appId, before);
        showError("signal", failure);
      },
    ).finally(() => signalling.current.delete(app.appId));
  };

  const actions: CardActions = {
    togglePin(app) {
      const on = !app.pinned;
      const pinnedBefore = pinned;
      setPinned((apps) => pinnedAfter(apps, app, on));
      setList((state) => (state.kind === "ready" ? { kind: "ready", apps: withFields(state.apps, app.appId, { pinned: on }) } : state));
      deps.apps.setPinned(app.appId, on).then(
        () => showError("pin", undefined),
        () => {
          setPinned((apps) => pinnedRestored(apps, pinnedBefore, app.appId));
          setList((state) =>
            state.kind === "ready" ? { kind: "ready", apps: withFields(state.apps, app.appId, { pinned: !on }) } : state,
          );
          showError("pin", on ? "Could not pin that app. Try again." : "Could not unpin that app. Try again.");
        },
      );
    },
    toggleUse(app) {
      if (signalling.current.has(app.appId)) return;
      signalling.current.add(app.appId);
      const on = !app.youSignalled;
      const send = on ? deps.apps.signal(app.appId, "uses") : deps.apps.clearSignal(app.appId, "uses");
      sendSignal(app, toggledUse(app), send, on ? "Could not record that you use this app. Try again." : "Could not withdraw that. Try again.");
    },
    toggleNotForMe(app) {
      if (signalling.current.has(app.appId)) return;
      signalling.current.add(app.appId);
      const send = app.notForMe ? deps.apps.clearSignal(app.appId, "not_for_me") : deps.apps.signal(app.appId, "not_for_me");
      sendSignal(app, toggledNotForMe(app), send, "Could not save that. Try again.");
    },
    openShare(app) {
      const request = ++shareRequest.current;
      deps.apps.get(app.appId).then(
        (detail) => {
          if (request !== shareRequest.current) return;
          if (detail.callerRole !== "owner") return showError("share", "Only the owner can change who can see this app.");
          showError("share", undefined);
          setDialog({ kind: "share", detail });
        },
        (error: unknown) => {
          if (request === shareRequest.current) showError("share", errorText(error, "Could not open sharing for this app."));
        },
      );
    },
    openReport(app) {
      setDialog({ kind: "report", app });
    },
  };

  const loaded = list.kind === "ready" ? list.apps : [];
  const visible = visibleApps(loaded, { tab, search, connectedOnly, needsApproval, sort });
  const waiting = list.kind === "ready" ? waitingOnApproval(loaded, tab) : 0;
  const now = deps.now();
  const card = (app: AppSummary) => (
    <AppCard key={app.appId} app={app} ownerName={names.nameFor(app.ownerOid)} onMineTab={tab === "mine"} now={now} actions={actions} />
  );

  return (
    <div className="apps-catalog">
      <header className="apps-catalog__head">
        <h1>Apps</h1>
        <button type="button" className="apps-primary" onClick={() => setDialog({ kind: "create" })}>
          New app
        </button>
      </header>
      <div role="tablist" className="apps-tabs">
        {CATALOG_TABS.map((entry) => (
          <button
            key={entry.key}
            type="button"
            role="tab"
            aria-selected={entry.key === tab}
            onClick={() => setTab(entry.key)}
          >
            {entry.label}
            {entry.key === tab && list.kind === "ready" ? <span className="apps-tabs__count"> {visible.length}</span> : null}
          </button>
        ))}
      </div>
      <div className="apps-filters">
        <input type="search" aria-label="Search apps" placeholder="Search apps" value={search} onChange={(event) => setSearch(event.target.value)} />
        <label>
          <input type="checkbox" checked={connectedOnly} onChange={(event) => setConnectedOnly(event.target.checked)} /> Connected only
        </label>
        <label>
          <input type="checkbox" checked={needsApproval} onChange={(event) => setNeedsApproval(event.target.checked)} /> Needs my approval
        </label>
        <label>
          Sort{" "}
          <select value={sort} onChange={(event) => setSort(event.target.value as SortKey)}>
            {SORT_OPTIONS.map((option) => (
              <option key={option.key} value={option.key}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      {waiting > 0 ? (
        <div className="apps-banner" role="status">
          <strong>{attentionHeadline(waiting)}</strong>
          <p>They cannot reach anything until you allow it. Nobody can allow it for you — not the owner, not an administrator.</p>
          <button
            type="button"
            onClick={() => {
              setNeedsApproval(true);
              setConnectedOnly(false);
            }}
          >
            Review
          </button>
        </div>
      ) : null}
      {(["pin", "share", "signal"] as const).map((kind) =>
        errors[kind] ? (
          <p key={kind} className="apps-error" role="alert">
            {errors[kind]}
          </p>
        ) : null,
      )}
      {pinned.length > 0 ? (
        <section className="apps-pinned" aria-label="Pinned">
          <h2>Pinned</h2>
          <p className="apps-hint">Yours alone — pin or unpin any app from its card.</p>
          <ul className="apps-grid">{pinned.map(card)}</ul>
        </section>
      ) : null}
      {list.kind === "loading" ? <p className="apps-status">Loading apps…</p> : null}
      {list.kind === "auth" ? (
        <div className="apps-status">
          <p>Sign in to see your apps.</p>
          <button type="button" onClick={deps.bounce}>
            Sign in
          </button>
        </div>
      ) : null}
      {list.kind === "error" ? (
        <div className="apps-status">
          <p>Couldn’t load apps.</p>
          <button type="button" onClick={reload}>
            Retry
          </button>
        </div>
      ) : null}
      {list.kind === "ready" && tab === "templates" ? (
        <Starters deps={deps} apps={visible} names={names} onUpload={() => setDialog({ kind: "create" })} />
      ) : null}
      {list.kind === "ready" && tab !== "templates" ? <ul className="apps-grid">{visible.map(card)}</ul> : null}
      {dialog?.kind === "create" ? <CreateDialog deps={deps} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "share" ? (
        <ShareDialog deps={deps} detail={dialog.detail} names={names} onChanged={reload} onClose={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === "report" ? (
        <ReportDialog deps={deps} app={dialog.app} ownerName={names.nameFor(dialog.app.ownerOid) ?? null} onClose={() => setDialog(null)} />
      ) : null}
    </div>
  );
}
