import type { AppSummary } from "../client/appSummary";
import {
  APPROVAL_LABELS,
  approvalStatus,
  opensText,
  OPENS_TOOLTIP,
  promotionLine,
  reachSummary,
  relativeTime,
  versionLabel,
  VISIBILITY_WORDING,
} from "../rules/presentation";
import { Monogram } from "./Monogram";
import { appLink, PLATFORM_APPS } from "./platformApps";

export interface CardActions {
  togglePin(app: AppSummary): void;
  toggleUse(app: AppSummary): void;
  toggleNotForMe(app: AppSummary): void;
  openShare(app: AppSummary): void;
  openReport(app: AppSummary): void;
}

interface AppCardProps {
  app: AppSummary;
  ownerName: string | null | undefined;
  onMineTab: boolean;
  now: Date;
  actions: CardActions;
}

function VisibilityChip({ app }: { app: AppSummary }) {
  const wording = VISIBILITY_WORDING[app.visibility];
  if (app.visibility === "org") return <span className="apps-visually-hidden">Who can see it: {wording.label}</span>;
  return (
    <span className="apps-chip" title={wording.description}>
      {app.visibility === "private" ? <span aria-hidden="true">🔒︎ </span> : null}
      {wording.label}
    </span>
  );
}

export function AppCard({ app, ownerName, onMineTab, now, actions }: AppCardProps) {
  const link = appLink(app);
  const icon = app.tier === "mife" ? PLATFORM_APPS[app.name]?.icon : undefined;
  const reach = reachSummary(app.manifest);
  const status = approvalStatus(app);
  const opens = opensText(app);
  const updated = relativeTime(app.updatedAt, now);
  const promotion = promotionLine(app.promotion, now);
  const useLabel = (app.youSignalled ? "You use this" : "I use this") + (app.usesCount === null ? "" : " · " + app.usesCount);
  const name = link ? (
    <a className="apps-card__name" href={link}>
      {app.name}
    </a>
  ) : (
    <span className="apps-card__name">{app.name}</span>
  );
  return (
    <li className="apps-card" data-app-id={app.appId} data-not-for-me={app.notForMe || undefined}>
      <div className="apps-card__head">
        {icon ? <span className={`apps-icon apps-icon--${icon}`} aria-hidden="true" /> : <Monogram appId={app.appId} name={app.name} />}
        <div>
          {name}
          <div className="apps-card__owner">{onMineTab ? "You" : (ownerName ?? "")}</div>
        </div>
        <button
          type="button"
          className="apps-card__pin"
          aria-pressed={app.pinned}
          aria-label={(app.pinned ? "Unpin " : "Pin ") + app.name}
          title={app.pinned ? "Unpin from your pinned apps" : "Pin to your pinned apps"}
          onClick={() => actions.togglePin(app)}
        >
          {app.pinned ? "★" : "☆"}
        </button>
      </div>
      {app.description ? <p className="apps-card__description">{app.description}</p> : null}
      <div className="apps-card__chips">
        <VisibilityChip app={app} />
        {reach ? <span className="apps-chip">{reach}</span> : null}
        {status === "none" && reach ? null : (
          <span className={`apps-chip apps-chip--${status}`} data-status={status}>
            {APPROVAL_LABELS[status]}
          </span>
        )}
      </div>
      <div className="apps-card__meta">
        {opens ? <span title={OPENS_TOOLTIP}>{opens}</span> : null}
        {opens && updated ? " · " : null}
        {updated}
        <span className="apps-card__version">{versionLabel(app)}</span>
      </div>
      {promotion ? <p className="apps-card__promotion">{promotion}</p> : null}
      <div className="apps-card__actions">
        {onMineTab && app.visibility === "private" ? (
          <button type="button" title="Choose who can see this app" onClick={() => actions.openShare(app)}>
            Give people access
          </button>
        ) : null}
        {onMineTab ? null : (
          <>
            <button type="button" aria-pressed={app.youSignalled} onClick={() => actions.toggleUse(app)}>
              {useLabel}
            </button>
            <button
              type="button"
              aria-pressed={app.notForMe}
              aria-label={
                "Not for me — sink " +
                app.name +
                " to the bottom of your own list. Nobody else’s list changes, and this also takes back any use you had recorded for it."
              }
              onClick={() => actions.toggleNotForMe(app)}
            >
              Not for me
            </button>
            <button type="button" onClick={() => actions.openReport(app)}>
              Something’s wrong
            </button>
          </>
        )}
      </div>
    </li>
  );
}
