import { useEffect, useMemo, useReducer, useRef, useState } from "react";
import type { AppSource } from "../../client/appSource";
import type { AppDetail, AppSummary } from "../../client/appSummary";
import type { AppsDeps } from "../../catalog/deps";
import { ShareDialog } from "../../catalog/ShareDialog";
import { createOwnerNames } from "../../people/ownerNames";
import { capabilityCount, chatPromptLink, errorText } from "../../rules/presentation";
import { AccessRequests } from "./AccessRequests";
import { audienceOf } from "./audience";
import { DetailsDialog } from "./DetailsDialog";
import { CORNERS, readCorner, storeCorner, type DockCorner } from "./dockCorner";
import { DockAlerts, type DockAlert } from "./DockAlerts";
import { dockStatus, tabLabel } from "./dockStatus";
import { DraftBlock } from "./DraftBlock";
import { MenuRows } from "./MenuRows";
import { editPrompt, pageDate } from "./pageDate";
import { PeopleBlock } from "./PeopleBlock";
import { removalBlock } from "./removalBlock";
import { RemoveConfirm } from "./RemoveConfirm";
import { useDockDrag } from "./useDockDrag";
import { useDockKeys } from "./useDockKeys";
import { previewText, usePreview } from "./usePreview";
import { VersionsDialog } from "./VersionsDialog";

export interface DockProps {
  deps: AppsDeps;
  appId: string;
  detail: AppDetail;
  /** The latest version's source, as the page loaded it. */
  source: AppSource;
  /** The address ended in "/draft": the draft preview loads on arrival. */
  openDraft: boolean;
  /** Alerts raised outside the dock, such as the grants check's. */
  alerts?: readonly DockAlert[];
  /** The "App permissions" row; shown only when the manifest names a tool or the model. */
  permissions?: { summary: string; open(): void };
  /** The source the frame shows instead of the page's, or null for the page's own. */
  onPreviewSource(source: AppSource | null): void;
  /** Fresh answers after a change made from the dock; `source` only when it was read again. */
  onRefreshed(detail: AppDetail, source?: AppSource): void;
  storage?: Pick<Storage, "getItem" | "setItem"> | null;
}

type OpenDialog = "share" | "details" | "versions" | null;

function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The floating control around a hosted app: a tab in its corner, or the menu anchored there. */
export function Dock(props: DockProps) {
  const { deps, appId, detail, source, openDraft, alerts = [], permissions, onPreviewSource, onRefreshed } = props;
  const storage = props.storage === undefined ? pageStorage() : props.storage;
  const { app, callerRole } = detail;
  const canEdit = callerRole === "owner" || callerRole === "editor";
  const isOwner = callerRole === "owner";
  const names = useMemo(() => createOwnerNames((oid) => deps.apps.lookupPerson(oid)), [deps]);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);
  const [open, setOpen] = useState(false);
  const [corner, setCorner] = useState<DockCorner>(() => readCorner(storage, appId));
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [confirmRemove, setConfirmRemove] = useState(false);
  const [draftBusy, setDraftBusy] = useState(false);
  const [draftError, setDraftError] = useState<string | null>(null);
  const preview = usePreview(deps.apps, appId, onPreviewSource);
  const refreshes = useRef(0);
  const tab = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const opened = useRef(false);
  const draftOnArrival = useRef<string | null>(null);

  const drag = useDockDrag((snapped) => {
    setCorner(snapped);
    storeCorner(storage, appId, snapped);
  });

  useEffect(() => names.subscribe(namesArrived), [names]);
  useEffect(() => {
    void names.resolve([app.ownerOid, ...(detail.draft ? [detail.draft.updatedBy] : [])]);
  }, [names, app.ownerOid, detail.draft]);
  useEffect(() => setCorner(readCorner(storage, appId)), [storage, appId]);
  useEffect(
    () => () => {
      refreshes.current++;
    },
    [appId],
  );

  const showPreview = preview.show;
  useEffect(() => {
    if (openDraft && detail.draft && draftOnArrival.current !== appId) {
      draftOnArrival.current = appId;
      showPreview({ kind: "draft" });
    }
  }, [openDraft, detail.draft, appId, showPreview]);

  useEffect(() => {
    if (!opened.current) {
      opened.current = true;
      return;
    }
    (open ? menu.current : tab.current)?.focus();
  }, [open]);

  useDockKeys({
    escape: () => (confirmRemove ? setConfirmRemove(false) : setOpen(false)),
    toggle: () => setOpen((was) => !was),
  });

  const detailsSaved = (saved: AppSummary) =>
    onRefreshed({ ...detail, app: { ...saved, manifest: saved.manifest ?? app.manifest } });
  const refresh = async (withSource: boolean) => {
    const request = ++refreshes.current;
    const [fresh, freshSource] = await Promise.all([deps.apps.get(appId), withSource ? deps.apps.source(appId) : undefined]);
    if (request !== refreshes.current) return;
    onRefreshed(fresh, freshSource);
  };

  // After a share change the next read shows it; a failed re-read leaves the dock as it was.
  const refreshQuietly = () => void refresh(false).catch(() => undefined);

  const draftAction = (run: () => Promise<void>, fallback: string) => {
    setDraftBusy(true);
    setDraftError(null);
    run().then(
      () => setDraftBusy(false),
      (failure: unknown) => {
        setDraftBusy(false);
        setDraftError(errorText(failure, fallback));
      },
    );
  };
  const publish = () =>
    draftAction(async () => {
      await deps.apps.publishDraft(appId);
      await refresh(true);
      preview.drop();
    }, "Could not give people the changes.");
  const discard = () =>
    draftAction(async () => {
      await deps.apps.discardDraft(appId);
      preview.drop();
      await refresh(false);
    }, "Could not discard the draft.");
  const restore = async (version: number) => {
    await deps.apps.restore(appId, version);
    await refresh(true);
    preview.drop();
  };

  const shown = preview.preview;
  const shownText = shown ? previewText(shown) : null;
  const allAlerts: DockAlert[] = [...(preview.failure ? [{ id: "preview", text: preview.failure }] : []), ...alerts];
  const state = {
    alertCount: allAlerts.length,
    hasDraft: canEdit && detail.draft !== null,
    previewLabel: shownText?.label ?? null,
    appName: app.name,
  };
  const status = dockStatus(state);
  const label = tabLabel(state);
  const audience = audienceOf(detail);
  const blocked = isOwner ? removalBlock(detail) : null;
  const updated = pageDate(app.updatedAt);
  const owner = names.nameFor(app.ownerOid) ?? "the owner";

  return (
    <>
      <DockAlerts alerts={allAlerts} />
      {drag.holding ? (
        <div className="apps-dock__shield" aria-hidden="true">
          {drag.dragging
            ? CORNERS.map((target) => <span key={target} className={"apps-dock__target apps-dock__target--" + target} />)
            : null}
        </div>
      ) : null}
      {open ? (
        <div
          ref={menu}
          className={"apps-dock apps-dock__menu apps-dock--" + corner}
          data-status={status}
          role="region"
          aria-label={"App controls — " + label}
          tabIndex={-1}
          style={drag.position ? { left: drag.position.left, top: drag.position.top, right: "auto", bottom: "auto" } : undefined}
        >
          <div className="apps-dock__head" {...drag.handlers}>
            <span className="apps-dock__grip" aria-hidden="true">
              ⠿
            </span>
            <span className="apps-dock__name">{app.name}</span>
            <span className="apps-dock__version">{"v" + (shown ? shown.source.version : source.version)}</span>
            <button type="button" aria-label="Close" onClick={() => setOpen(false)}>
              ✕
            </button>
          </div>
          {shownText ? (
            <section className="apps-dock__block apps-dock__preview" aria-label="Preview">
              <p>{shownText.label + ". " + shownText.subLine}</p>
              <button type="button" onClick={preview.drop}>
                Back to latest
              </button>
            </section>
          ) : null}
          {canEdit && detail.draft ? (
            <DraftBlock
              draft={detail.draft}
              author={names.nameFor(detail.draft.updatedBy) ?? null}
              audience={audience}
              busy={draftBusy}
              error={draftError}
              onPublish={publish}
              onPreview={() => preview.show({ kind: "draft" })}
              onDiscard={discard}
            />
          ) : null}
          <section className="apps-dock__block" aria-label="About">
            <p className="apps-hint">{"Created by " + owner + (updated === "" ? "" : " · updated " + updated)}</p>
            {app.description === "" ? null : <p>{app.description}</p>}
          </section>
          {isOwner ? (
            <>
              <PeopleBlock detail={detail} audience={audience} names={names} onShare={() => setDialog("share")} />
              <AccessRequests apps={deps.apps} appId={appId} names={names} onLetIn={refreshQuietly} />
            </>
          ) : null}
          <MenuRows
            canEdit={canEdit}
            isOwner={isOwner}
            versionCount={app.latestVersion}
            permissions={permissions && capabilityCount(app.manifest) > 0 ? permissions : null}
            removalBlock={blocked}
            removeConfirm={
              confirmRemove ? (
                <RemoveConfirm
                  apps={deps.apps}
                  appId={appId}
                  name={app.name}
                  onRemoved={() => deps.navigate("/apps")}
                  onCancel={() => setConfirmRemove(false)}
                />
              ) : null
            }
            onDetails={() => setDialog("details")}
            onVersions={() => setDialog("versions")}
            onEditInChat={() => deps.navigate(chatPromptLink(editPrompt(appId)))}
            onRemove={() => setConfirmRemove(true)}
            onHide={() => setOpen(false)}
          />
        </div>
      ) : (
        <button
          ref={tab}
          type="button"
          className={"apps-dock apps-dock__tab apps-dock--" + corner}
          data-status={status}
          aria-label={"App controls — " + label}
          title="App controls · ⌘."
          onClick={() => setOpen(true)}
        >
          <span className="apps-dock__dot" aria-hidden="true" />
          <span className="apps-dock__label">{label}</span>
        </button>
      )}
      {dialog === "share" ? (
        <ShareDialog deps={deps} detail={detail} names={names} onChanged={refreshQuietly} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === "details" ? (
        <DetailsDialog deps={deps} detail={detail} onSaved={detailsSaved} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === "versions" ? (
        <VersionsDialog
          apps={deps.apps}
          app={app}
          names={names}
          canRestore={canEdit}
          onPreview={(version) => preview.show({ kind: "version", version })}
          onRestore={restore}
          onClose={() => setDialog(null)}
        />
      ) : null}
    </>
  );
}
