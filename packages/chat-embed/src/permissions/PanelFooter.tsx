interface PanelFooterProps {
  unsaved: number;
  saving: boolean;
  onDiscard(): void;
  onSave(): void;
}

export function PanelFooter({ unsaved, saving, onDiscard, onSave }: PanelFooterProps) {
  const idle = unsaved === 0 || saving;
  const status =
    unsaved === 0
      ? "All changes saved"
      : `${unsaved} unsaved ${unsaved === 1 ? "change" : "changes"} · nothing is live until you save`;
  return (
    <footer className="ochat-perm-footer">
      <span className="ochat-perm-muted" role="status">
        {status}
      </span>
      <button type="button" className="ochat-perm-button" disabled={idle} onClick={onDiscard}>
        Discard changes
      </button>
      <button type="button" className="ochat-perm-button ochat-perm-button--primary" disabled={idle} onClick={onSave}>
        {saving ? "Saving…" : "Save changes"}
      </button>
    </footer>
  );
}
