// jsdom has <dialog> without showModal/close; this gives it the browser's observable behaviour.
export function installDialogSupport(): void {
  const proto = HTMLDialogElement.prototype;
  proto.showModal = function showModal(this: HTMLDialogElement) {
    if (this.open || !this.isConnected) throw new DOMException("cannot show the dialog", "InvalidStateError");
    this.setAttribute("open", "");
  };
  proto.close = function close(this: HTMLDialogElement) {
    if (!this.open) return;
    this.removeAttribute("open");
    this.dispatchEvent(new Event("close"));
  };
}

// What a browser does on Escape in a modal dialog: a cancelable "cancel", then the close.
export function pressEscape(dialog: HTMLDialogElement): void {
  if (dialog.dispatchEvent(new Event("cancel", { cancelable: true }))) dialog.close();
}
