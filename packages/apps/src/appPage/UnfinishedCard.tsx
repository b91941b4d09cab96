import type { AppDetail } from "../client/appSummary";
import { OwnerActions } from "./OwnerActions";
import type { AppPageDeps } from "./pageDeps";
import { useCardAction } from "./useCardAction";

export function UnfinishedCard({ deps, detail }: { deps: AppPageDeps; detail: AppDetail }) {
  const deletion = useCardAction();
  const canEdit = detail.callerRole === "owner" || detail.callerRole === "editor";

  async function deleteCard() {
    if (await deletion.run(() => deps.apps.remove(detail.app.appId), "Could not remove that app.")) deps.navigate("/apps");
  }

  return (
    <section className="apps-page__card" aria-labelledby="apps-unfinished-title">
      <h2 id="apps-unfinished-title">This app was never finished, so there is nothing to open</h2>
      <p>
        It has a name and a card, but its files never finished saving — most likely the chat that built it was closed partway
        through. Nobody has ever been able to open it, including you. It is not broken access and it is not your permissions.
      </p>
      {canEdit ? (
        <OwnerActions
          deps={deps}
          appId={detail.app.appId}
          chatLabel="Finish it in chat"
          actionLabel={deletion.busy ? "Deleting…" : "Delete the card"}
          action={deletion}
          onAction={() => void deleteCard()}
        />
      ) : null}
    </section>
  );
}
