import type { AppDetail, BrokenReport } from "../client/appSummary";
import { brokenBody, brokenBystanderText, brokenLocation } from "./brokenText";
import { OwnerActions } from "./OwnerActions";
import type { AppPageDeps } from "./pageDeps";
import { useCardAction } from "./useCardAction";

interface BrokenCardProps {
  deps: AppPageDeps;
  detail: AppDetail;
  report: BrokenReport;
  ownerName: string | null;
}

/** Shown instead of the frame when every open of the app has failed. The report's texts are the author's: text only. */
export function BrokenCard({ deps, detail, report, ownerName }: BrokenCardProps) {
  const hiding = useCardAction();
  const canEdit = detail.callerRole === "owner" || detail.callerRole === "editor";
  const location = brokenLocation(report);

  async function takeOutOfList() {
    const hidden = await hiding.run(() => deps.apps.share(detail.app.appId, { visibility: "private" }), "Could not take that app out of the list.");
    if (hidden) deps.navigate("/apps");
  }

  return (
    <section className="apps-page__card" aria-labelledby="apps-broken-title">
      <h2 id="apps-broken-title">This app fails to load for everyone, and always has</h2>
      <p>{brokenBody(report)}</p>
      {location ? <p className="apps-page__location">{location}</p> : null}
      {canEdit ? (
        <OwnerActions
          deps={deps}
          appId={detail.app.appId}
          chatLabel="Fix it in chat"
          actionLabel="Take it out of the list until it works"
          action={hiding}
          onAction={() => void takeOutOfList()}
        />
      ) : (
        <p>{brokenBystanderText(ownerName)}</p>
      )}
    </section>
  );
}
