import { useState } from "react";
import type { AppDetail, AppSummary } from "../../client/appSummary";
import type { AppsDeps } from "../../catalog/deps";
import { Dialog } from "../../catalog/Dialog";
import { errorText } from "../../rules/presentation";
import { checkDetails, MAX_NAME } from "./detailsForm";
import { ErrorLine } from "../../catalog/ErrorLine";

interface DetailsDialogProps {
  deps: Pick<AppsDeps, "apps">;
  detail: AppDetail;
  onSaved(app: AppSummary): void;
  onClose(): void;
}

/** "Edit details": the name and the one-line description; only changed fields are sent. */
export function DetailsDialog({ deps, detail, onSaved, onClose }: DetailsDialogProps) {
  const { app } = detail;
  const [name, setName] = useState(app.name);
  const [description, setDescription] = useState(app.description);
  const [touched, setTouched] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const check = checkDetails(app, name, description);

  const save = () => {
    if (!check.change) return;
    setSaving(true);
    setError(null);
    deps.apps.updateDetails(app.appId, check.change).then(
      (saved) => {
        onSaved(saved);
        onClose();
      },
      (failure: unknown) => {
        setSaving(false);
        setError(errorText(failure, "Could not save those details."));
      },
    );
  };

  return (
    <Dialog title="Edit details" onClose={onClose} closeButton>
      <label className="apps-field">
        Name
        <input
          value={name}
          required
          maxLength={MAX_NAME}
          onChange={(event) => {
            setTouched(true);
            setName(event.target.value);
          }}
        />
      </label>
      {touched && check.nameError ? <p className="apps-error">{check.nameError}</p> : null}
      <label className="apps-field">
        Description
        <textarea
          value={description}
          rows={3}
          placeholder="The one line a colleague reads before opening it"
          onChange={(event) => setDescription(event.target.value)}
        />
      </label>
      <p className="apps-hint">{check.counter}</p>
      {check.descriptionError ? <p className="apps-error">{check.descriptionError}</p> : null}
      <ErrorLine text={error} />
      <div className="apps-dialog__buttons">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="apps-primary" disabled={!check.change || saving} onClick={save}>
          {saving ? "Saving…" : "Save"}
        </button>
      </div>
    </Dialog>
  );
}
