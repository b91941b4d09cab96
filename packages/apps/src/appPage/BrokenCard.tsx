import { useState } from "react";
import type { AppDetail, BrokenReport } from "../client/appSummary";
import { chatPromptLink, errorText } from "../rules/presentation";
import { brokenBody, brokenBystanderText, brokenLocation } from "./brokenText";
import { editPrompt } from "./dock/pageDate";
import type { AppPageDeps } from "./pageDeps";
import { OWNER_ONLY_NOTE } from "./UnfinishedCard";

interface BrokenCardProps {
  deps: AppPageDeps;
  detail: AppDetail;
  report: BrokenReport;
  ownerName: string | null;
}

/** Shown instead of the frame when every open of the app has failed. The report's texts are the author's: text only. */
export function BrokenCard({ deps, detail, report, ownerName }: BrokenCardProps) {
  const [error, setError] = useState<string | null>(null);
  const [hiding, setHiding] = useState(false);
  const canEdit = detail.callerRole === "owner" || detail.callerRole === "editor";
  const location = brokenLocation(report);

  async function takeOutOfList() {
    setHiding(true);
    setError(null);
    try {
      await deps.apps.share(detail.app.appId, { visibility: "private" });
      deps.navigate("/apps");
    } catch (failure) {
      setHiding(false);
      setError(errorText(failure, "Could not take that app out of the list."));
    }
  }

  return (
    <section className="apps-page__card" aria-labelledby="apps-broken-title">
      <h2 id="apps-broken-title">This app fails to load for everyone, and always has</h2>
      <p>{brokenBody(report)}</p>
      {location ? <p className="apps-page__location">{location}</p> : null}
      {canEdit ? (
        <>
          <div className="apps-page__actions">
            <button type="button" onClick={() => deps.navigate(chatPromptLink(editPrompt(detail.app.appId)))}>
              Fix it in chat
            </button>
            <button type="button" disabled={hiding} onClick={() => void takeOutOfList()}>
              Take it out of the list until it works
            </button>
          </div>
          {error ? <p className="apps-error" role="alert">{error}</p> : null}
          <p className="apps-hint">{OWNER_ONLY_NOTE}</p>
        </>
      ) : (
        <p>{brokenBystanderText(ownerName)}</p>
      )}
    </section>
  );
}
