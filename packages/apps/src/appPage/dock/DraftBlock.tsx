import { useState } from "react";
import type { AppDraft } from "../../client/appSummary";
import type { Audience } from "./audience";
import { DISCARD_WARNING, discardQuestion, draftSentence, publishLabel } from "./draftWording";
import { pageDate } from "./pageDate";
import { ErrorLine } from "../../catalog/ErrorLine";

interface DraftBlockProps {
  draft: AppDraft;
  author: string | null;
  audience: Audience;
  busy: boolean;
  error: string | null;
  onPublish(): void;
  onPreview(): void;
  onDiscard(): void;
}

/** Unpublished changes, for the owner and editors: give them to people, look at them, or throw them away. */
export function DraftBlock({ draft, author, audience, busy, error, onPublish, onPreview, onDiscard }: DraftBlockProps) {
  const [asking, setAsking] = useState(false);
  return (
    <section className="apps-dock__block apps-dock__draft" aria-label="Draft">
      <p>{draftSentence(author, pageDate(draft.updatedAt), audience)}</p>
      {asking ? (
        <div className="apps-confirm" role="alertdialog" aria-label="Throw the changes away">
          <p>{discardQuestion(draft.revision)}</p>
          <p>{DISCARD_WARNING}</p>
          <button
            type="button"
            className="apps-danger"
            disabled={busy}
            onClick={() => {
              setAsking(false);
              onDiscard();
            }}
          >
            Yes, throw them away
          </button>
          <button type="button" onClick={() => setAsking(false)}>
            Keep the changes
          </button>
        </div>
      ) : (
        <div className="apps-dock__buttons">
          <button type="button" className="apps-primary" disabled={busy} onClick={onPublish}>
            {publishLabel(audience)}
          </button>
          <button type="button" onClick={onPreview}>
            Preview
          </button>
          <button type="button" disabled={busy} onClick={() => setAsking(true)}>
            Throw the changes away
          </button>
        </div>
      )}
      <ErrorLine text={error} />
    </section>
  );
}
