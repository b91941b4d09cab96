import { useCallback, useEffect, useMemo, useReducer, useState } from "react";
import type { HostBridge } from "../artifactBridge/hostBridge";
import { ShareDialog } from "../catalog/ShareDialog";
import type { AppSource } from "../client/appSource";
import { useAppAccess } from "../consent/useAppAccess";
import { createOwnerNames } from "../people/ownerNames";
import { AppFrame } from "./AppFrame";
import { BrokenCard } from "./BrokenCard";
import { CreatedCard } from "./CreatedCard";
import { DetailsDialog } from "./dock/DetailsDialog";
import { Dock } from "./dock/Dock";
import { frameAddress, shellTheme } from "./frameAddress";
import { NoAccessCard } from "./NoAccessCard";
import { AllowedNotice, NetworkNotice } from "./PageNotices";
import type { AppPageDeps } from "./pageDeps";
import { LoadErrorState, LoadingState, NotFoundState, SignInState } from "./SimpleStates";
import { UnfinishedCard } from "./UnfinishedCard";
import { useAppLoad } from "./useAppLoad";

interface AppPageProps {
  deps: AppPageDeps;
  appId: string;
  draft: boolean;
  /** The address carried `created=1`: the app was made a moment ago. */
  created: boolean;
}

type Dialog = "share" | "details" | null;

export function AppPage({ deps, appId, draft, created }: AppPageProps) {
  const { state, reload, refreshed } = useAppLoad(deps.apps, appId, deps.navigate);
  const [preview, setPreview] = useState<AppSource | null>(null);
  const [allowed, setAllowed] = useState<readonly string[] | null>(null);
  const [bridge, setBridge] = useState<HostBridge | null>(null);
  const [unreachable, setUnreachable] = useState(false);
  const [dialog, setDialog] = useState<Dialog>(null);
  const names = useMemo(() => createOwnerNames((oid) => deps.apps.lookupPerson(oid)), [deps]);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);
  // Read once per app id: a frame keeps the theme it started in and follows changes over the bridge.
  const theme = useMemo(() => shellTheme(deps.root), [deps.root, appId]);

  useEffect(() => names.subscribe(namesArrived), [names]);
  const reloadApp = useCallback(() => {
    setAllowed(null);
    setPreview(null);
    reload();
  }, [reload]);

  const ready = state.kind === "ready" ? state : null;
  // Runs the grants check after each ready load and tells the frame's bridge what it may call.
  const access = useAppAccess({ deps, appId, detail: ready?.detail ?? null, bridge, onAllowed: setAllowed });
  const broken = ready?.detail.broken ?? null;
  const canEdit = ready !== null && (ready.detail.callerRole === "owner" || ready.detail.callerRole === "editor");
  const showsCreated = created && canEdit;
  const shown = ready ? (preview ?? ready.source) : null;
  const address = shown ? frameAddress(shown, theme) : null;
  // Only a frame that is on the page can be kept blank by the network.
  const frameOrigin = address && !showsCreated && !broken ? new URL(address).origin : null;

  useEffect(() => {
    setUnreachable(false);
    if (deps.desktop || frameOrigin === null) return;
    let live = true;
    void deps.probeOrigin(frameOrigin).then((reachable) => live && setUnreachable(!reachable));
    return () => {
      live = false;
    };
  }, [deps, frameOrigin]);
  const ownerOid = ready?.detail.app.ownerOid ?? "";
  useEffect(() => {
    if (broken && !canEdit) void names.resolve([ownerOid]);
  }, [broken, canEdit, names, ownerOid]);

  const rereadDetail = useCallback(() => {
    deps.apps.get(appId).then(
      (detail) => refreshed(detail),
      () => undefined,
    );
  }, [deps, appId, refreshed]);

  if (state.kind === "loading") return <LoadingState />;
  if (state.kind === "auth") return <SignInState onSignIn={deps.bounce} />;
  if (state.kind === "notfound") return <NotFoundState />;
  if (state.kind === "error") return <LoadErrorState onRetry={reload} />;
  if (state.kind === "unfinished") return <UnfinishedCard deps={deps} detail={state.detail} />;
  if (state.kind === "noaccess") return <NoAccessCard deps={deps} appId={appId} preview={state.preview} />;

  const { detail, source } = state;
  let content;
  if (showsCreated) {
    content = (
      <CreatedCard
        deps={deps}
        detail={detail}
        onRename={() => setDialog("details")}
        onNamePeople={detail.callerRole === "owner" ? () => setDialog("share") : undefined}
      />
    );
  } else if (broken) {
    content = <BrokenCard deps={deps} detail={detail} report={broken} ownerName={names.nameFor(detail.app.ownerOid) ?? null} />;
  } else if (address) {
    // Keyed by address: a frame still loading its first page ignores a new src, so a preview gets a new element.
    content = <AppFrame key={address} deps={deps} address={address} appName={detail.app.name} onBridge={setBridge} />;
  } else {
    content = <p className="apps-page__insecure">This app’s content source is not secure and cannot be displayed.</p>;
  }

  return (
    <div className="apps-page" data-app-id={appId}>
      {unreachable ? <NetworkNotice onReload={reloadApp} /> : null}
      {allowed ? <AllowedNotice systems={allowed} onReload={reloadApp} /> : null}
      {content}
      {access.sheet}
      <Dock
        deps={deps}
        appId={appId}
        detail={detail}
        source={source}
        openDraft={draft}
        alerts={access.alerts}
        permissions={access.permissions}
        onPreviewSource={setPreview}
        onRefreshed={refreshed}
      />
      {dialog === "share" ? (
        <ShareDialog deps={deps} detail={detail} names={names} onChanged={rereadDetail} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === "details" ? (
        <DetailsDialog
          deps={deps}
          detail={detail}
          onSaved={(app) => refreshed({ ...detail, app: { ...app, manifest: app.manifest ?? detail.app.manifest } })}
          onClose={() => setDialog(null)}
        />
      ) : null}
    </div>
  );
}
