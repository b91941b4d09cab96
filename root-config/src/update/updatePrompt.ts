import { writeItem } from "../chrome/safeStorage";
import { openModal } from "../settings/modal";
import type { AvailableUpdate, DesktopUpdater } from "./desktopUpdater";
import { DOWNLOADING_TEXT, downloadProgressText } from "./downloadProgress";
import { installWithWatchdog } from "./installWithWatchdog";
import { buildUpdateDialog, dialogButton } from "./updateDialog";
import { versionLabel } from "./versionLabel";

export const UPDATE_DISMISSED_KEY = "orvia-studio:update-dismissed";
const ARIA_LABEL = "Software update";

export interface UpdateOfferOptions {
  host: HTMLElement;
  update: AvailableUpdate;
  updater: Pick<DesktopUpdater, "relaunch">;
  // Only the automatic offer remembers a "Not now"; a manual check always offers again.
  automatic: boolean;
  session: Storage | undefined;
}

function show(host: HTMLElement, dialog: HTMLDialogElement): void {
  host.replaceChildren(dialog);
  openModal(dialog);
}

function dismiss(host: HTMLElement, dialog: HTMLDialogElement): void {
  dialog.close();
  host.replaceChildren();
}

// Escape asks the dialog to cancel; the prompt answers it itself instead of letting the dialog just close.
function onEscape(dialog: HTMLDialogElement, action: () => void): void {
  dialog.addEventListener("cancel", (event) => {
    event.preventDefault();
    action();
  });
}

function showFailure(host: HTMLElement): void {
  const doc = host.ownerDocument;
  const close = dialogButton(doc, "Close", "bw-update-later");
  const { dialog } = buildUpdateDialog(doc, {
    ariaLabel: ARIA_LABEL,
    title: "Update failed",
    body: "It will be offered again the next time you open Orvia Studio.",
    buttons: [close],
    modifier: "bw-update-dialog--error",
  });
  close.addEventListener("click", () => dismiss(host, dialog));
  onEscape(dialog, () => dismiss(host, dialog));
  show(host, dialog);
}

async function install({ host, update, updater }: UpdateOfferOptions): Promise<void> {
  const label = versionLabel(update.version);
  const { dialog, body } = buildUpdateDialog(host.ownerDocument, {
    ariaLabel: ARIA_LABEL,
    title: label ? `Installing v${label}` : "Installing update",
    body: DOWNLOADING_TEXT,
    buttons: [],
  });
  // Nothing hides an install in progress: Escape is refused, and should the engine close the dialog
  // regardless, it is shown again while it is still the host's.
  dialog.addEventListener("cancel", (event) => event.preventDefault());
  dialog.addEventListener("close", () => {
    if (dialog.parentElement === host) openModal(dialog);
  });
  show(host, dialog);
  try {
    await installWithWatchdog(
      update,
      downloadProgressText((text) => (body.textContent = text)),
    );
    await updater.relaunch();
  } catch (error) {
    console.error("[desktop-update] install failed:", error);
    showFailure(host);
  }
}

export function showUpdateOffer(options: UpdateOfferOptions): void {
  const { host, update, automatic, session } = options;
  const doc = host.ownerDocument;
  const label = versionLabel(update.version);
  const later = dialogButton(doc, "Not now", "bw-update-later");
  const installButton = dialogButton(doc, "Install and restart", "bw-update-install");
  const { dialog } = buildUpdateDialog(doc, {
    ariaLabel: ARIA_LABEL,
    title: label ? `Update available (v${label})` : "Update available",
    body: "A new version of Orvia Studio is ready to install.",
    buttons: [later, installButton],
  });
  const decline = () => {
    if (automatic) writeItem(session, UPDATE_DISMISSED_KEY, "1");
    dismiss(host, dialog);
  };
  later.addEventListener("click", decline);
  onEscape(dialog, decline);
  installButton.addEventListener("click", () => void install(options));
  show(host, dialog);
}
