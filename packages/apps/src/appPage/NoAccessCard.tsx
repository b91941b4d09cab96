import { useState } from "react";
import type { AccessPreview } from "../client/appSource";
import { ErrorLine } from "../catalog/ErrorLine";
import { askedText, askLabel, askNote, noAccessTitle, ownerWords } from "./noAccessText";
import type { AppPageDeps } from "./pageDeps";
import { useCardAction } from "./useCardAction";

export function NoAccessCard({ deps, appId, preview }: { deps: AppPageDeps; appId: string; preview: AccessPreview }) {
  const [asked, setAsked] = useState(preview.requested);
  const asking = useCardAction();
  const owner = ownerWords(preview.ownerName);

  async function ask() {
    if (await asking.run(() => deps.apps.requestAccess(appId), "Could not ask for access. Try again.")) setAsked(true);
  }

  return (
    <section className="apps-page__card" aria-labelledby="apps-noaccess-title">
      <h2 id="apps-noaccess-title">{noAccessTitle(owner)}</h2>
      <p>
        The link works and the app is real. It has been kept private so far, which is the setting every new app starts with —
        most likely nobody has got round to changing it.
      </p>
      <div className="apps-page__preview">
        <strong className="apps-page__app-name">{preview.name}</strong>
        {preview.description ? <p className="apps-page__app-description">{preview.description}</p> : null}
        <p className="apps-page__owner">
          <span className="apps-page__initials" aria-hidden="true">
            {owner.initials}
          </span>{" "}
          {owner.owner}
        </p>
      </div>
      {asked ? (
        <p className="apps-page__asked">{askedText(owner)}</p>
      ) : (
        <>
          <button type="button" disabled={asking.busy} onClick={() => void ask()}>
            {asking.busy ? "Asking…" : askLabel(owner)}
          </button>
          <ErrorLine text={asking.error} />
          <p className="apps-hint">{askNote(owner)}</p>
        </>
      )}
      <button type="button" className="apps-link" onClick={() => deps.navigate("/apps")}>
        Back to Apps
      </button>
    </section>
  );
}
