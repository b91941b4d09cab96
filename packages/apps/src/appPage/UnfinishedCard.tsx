import { useState } from "react";
import type { AppDetail } from "../client/appSummary";
import { chatPromptLink, errorText } from "../rules/presentation";
import { editPrompt } from "./dock/pageDate";
import type { AppPageDeps } from "./pageDeps";

export const OWNER_ONLY_NOTE = "Only you see these two buttons. Everyone else sees the message above.";

export function UnfinishedCard({ deps, detail }: { deps: AppPageDeps; detail: AppDetail }) {
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const canEdit = detail.callerRole === "owner" || detail.callerRole === "editor";

  async function deleteCard() {
    setDeleting(true);
    setError(null);
    try {
      await deps.apps.remove(detail.app.appId);
      deps.navigate("/apps");
    } catch (failure) {
      setDeleting(false);
      setError(errorText(failure, "Could not remove that app."));
    }
  }

  return (
    <section className="apps-page__card" aria-labelledby="apps-unfinished-title">
      <h2 id="apps-unfinished-title">This app was never finished, so there is nothing to open</h2>
      <p>
        It has a name and a card, but its files never finished saving — most likely the chat that built it was closed partway
        through. Nobody has ever been able to open it, including you. It is not broken access and it is not your permissions.
      </p>
      {canEdit ? (
        <>
          <div className="apps-page__actions">
            <button type="button" onClick={() => deps.navigate(chatPromptLink(editPrompt(detail.app.appId)))}>
              Finish it in chat
            </button>
            <button type="button" disabled={deleting} onClick={() => void deleteCard()}>
              {deleting ? "Deleting…" : "Delete the card"}
            </button>
          </div>
          {error ? <p className="apps-error" role="alert">{error}</p> : null}
          <p className="apps-hint">{OWNER_ONLY_NOTE}</p>
        </>
      ) : null}
    </section>
  );
}
