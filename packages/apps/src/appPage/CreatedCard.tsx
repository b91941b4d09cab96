import { useEffect, useRef, useState } from "react";
import type { AppDetail } from "../client/appSummary";
import { ErrorLine } from "../catalog/ErrorLine";
import { relativeTime } from "../rules/presentation";
import {
  confirmHint,
  confirmLabel,
  descriptionExcess,
  descriptionHint,
  visibilityStatement,
  type CreatedChoice,
} from "./createdText";
import type { AppPageDeps } from "./pageDeps";
import { useCardAction } from "./useCardAction";

interface CreatedCardProps {
  deps: AppPageDeps;
  detail: AppDetail;
  /** Opens the details dialog. */
  onRename(): void;
  /** Opens the share dialog; only the owner may change who can open the app. */
  onNamePeople?: () => void;
}

/** The first look at a just-created app: say what it does and decide who can open it. */
export function CreatedCard({ deps, detail, onRename, onNamePeople }: CreatedCardProps) {
  const { app } = detail;
  const [description, setDescription] = useState(app.description);
  const [choice, setChoice] = useState<CreatedChoice>(null);
  const [changedOutside, setChangedOutside] = useState(false);
  const saving = useCardAction();
  const seenVisibility = useRef(app.visibility);

  // Someone (the share dialog, another tab) changed who can open it: a stale "only you" must be picked again.
  useEffect(() => {
    if (app.visibility === seenVisibility.current) return;
    seenVisibility.current = app.visibility;
    if (choice === "only-me" && app.visibility !== "private") {
      setChoice(null);
      setChangedOutside(true);
    }
  }, [app.visibility, choice]);

  const choose = (next: CreatedChoice) => {
    setChoice(next);
    setChangedOutside(false);
  };

  const excess = descriptionExcess(description);
  const saved = relativeTime(app.updatedAt, deps.now());

  async function save() {
    const trimmed = description.trim();
    if (trimmed !== app.description) await deps.apps.updateDetails(app.appId, { description: trimmed });
    if (choice === "everyone" && app.visibility !== "org") await deps.apps.share(app.appId, { visibility: "org" });
    if (choice === "only-me" && app.visibility !== "private") await deps.apps.share(app.appId, { visibility: "private" });
  }

  async function confirm() {
    if (await saving.run(save, "Could not save that.")) deps.navigate("/apps");
  }

  return (
    <section className="apps-page__card apps-created" aria-labelledby="apps-created-title">
      <div className="apps-created__head">
        <h2 id="apps-created-title">{app.name}</h2>
        {app.visibility === "private" ? <span className="apps-chip">Only you</span> : null}
        <button type="button" className="apps-link" onClick={onRename}>
          Rename
        </button>
      </div>
      <p className="apps-hint">{(saved === "" ? "" : "Saved " + saved + " · ") + "runs as you, with your own access"}</p>
      <p>{visibilityStatement(app.visibility)}</p>

      <label className="apps-field">
        <span>One line about what it does</span>
        <span className="apps-hint">The only thing a colleague sees before they open it</span>
        <textarea rows={2} value={description} onChange={(event) => setDescription(event.target.value)} />
      </label>
      <p className={excess ? "apps-error" : "apps-hint"}>{excess ?? descriptionHint(app.description)}</p>

      <fieldset className="apps-created__choice">
        <legend>Who should be able to open it</legend>
        <label>
          <input type="radio" name="apps-created-choice" checked={choice === "everyone"} onChange={() => choose("everyone")} />
          Anyone at Brinwell who looks for it
        </label>
        <p className="apps-hint">
          It shows up in the Apps list for everyone. They still open it with their own access, so they only ever see what they
          could already see.
        </p>
        <label>
          <input type="radio" name="apps-created-choice" checked={choice === "only-me"} onChange={() => choose("only-me")} />
          Only you, and anyone you name
        </label>
        <p className="apps-hint">It stays out of the Apps list. Nobody finds it by looking.</p>
        {choice === "only-me" && onNamePeople ? (
          <button type="button" onClick={onNamePeople}>
            Name the people who can open it
          </button>
        ) : null}
      </fieldset>
      <p className="apps-hint">
        People open your app with their own access, not yours. They only ever see the records they could already see when they
        sign in themselves.
      </p>
      <p className="apps-hint">Whoever opens it needs to be on the company network or the VPN, the same as the rest of Orvia.</p>

      <div className="apps-page__actions">
        <button type="button" disabled={saving.busy || choice === null || excess !== null} onClick={() => void confirm()}>
          {confirmLabel(choice, saving.busy)}
        </button>
        <span className="apps-hint">{confirmHint(choice, changedOutside)}</span>
      </div>
      <ErrorLine text={saving.error} />
      <p className="apps-hint">
        Keep talking to change it — “add a column for the account owner”, “only show my region”. Each change is saved for you
        first, and you decide when other people get it.
      </p>
    </section>
  );
}
