import { useState } from "react";
import type { ReportReason } from "../client/appsClient";
import type { AppSummary } from "../client/appSummary";
import type { AppsDeps } from "./deps";
import { Dialog } from "./Dialog";

const REASONS: readonly { id: ReportReason; title: string; detail: string }[] = [
  {
    id: "does_not_load",
    title: "It doesn’t load, or it errors",
    detail: "A blank panel, a spinner that never stops, or a message you can’t make sense of.",
  },
  { id: "numbers_wrong", title: "The numbers are wrong", detail: "It shows something you know to be untrue. Say which figure, if you can." },
  { id: "out_of_date", title: "It’s out of date", detail: "It still works, but it reflects how things were done before." },
];

interface ReportDialogProps {
  deps: AppsDeps;
  app: AppSummary;
  ownerName: string | null;
  onClose(): void;
}

export function ReportDialog({ deps, app, ownerName, onClose }: ReportDialogProps) {
  const [reason, setReason] = useState<ReportReason | null>(null);
  const [note, setNote] = useState("");
  const [sending, setSending] = useState(false);
  const [failed, setFailed] = useState(false);
  const firstName = ownerName?.trim().split(/\s+/)[0] ?? "";

  const send = () => {
    if (!reason || sending) return;
    setSending(true);
    setFailed(false);
    deps.apps.reportApp(app.appId, { reason, note }).then(onClose, () => {
      setSending(false);
      setFailed(true);
    });
  };

  return (
    <Dialog title={"What’s wrong with " + app.name + "?"} onClose={onClose}>
      <p>
        This goes to {ownerName ? ownerName + ", who built it" : "the person who built it"}, with your name on it. It is not a complaint to
        IT and nobody else sees it.
      </p>
      <div role="radiogroup" aria-label="What went wrong">
        {REASONS.map((entry) => (
          <label key={entry.id} className="apps-reason">
            <input type="radio" name="apps-report-reason" checked={reason === entry.id} onChange={() => setReason(entry.id)} />
            <strong>{entry.title}</strong>
            <span>{entry.detail}</span>
          </label>
        ))}
      </div>
      <textarea
        aria-label="Note"
        placeholder="Add anything that helps them find it (optional)"
        value={note}
        onChange={(event) => setNote(event.target.value)}
      />
      {failed ? (
        <p className="apps-error" role="alert">
          Could not send that. Try again.
        </p>
      ) : null}
      <p className="apps-hint">
        {reason === null ? "Pick what went wrong." : firstName ? "Goes to " + firstName + ", and to nobody else." : "Goes to the owner, and to nobody else."}
      </p>
      <div className="apps-dialog__buttons">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="apps-primary" disabled={reason === null || sending} onClick={send}>
          {sending ? "Sending…" : "Send it"}
        </button>
      </div>
    </Dialog>
  );
}
