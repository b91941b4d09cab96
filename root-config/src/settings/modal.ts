// A dialog that cannot be shown (already open, detached from the page) is left as it is.
export function openModal(dialog: HTMLDialogElement): void {
  try {
    dialog.showModal();
  } catch {
    return;
  }
}
