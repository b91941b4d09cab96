import { buildUpdateDialog, dialogButton } from "../update/updateDialog";

const NOTICE_TEXT =
  "Orvia collects Claude Code usage metrics (tokens, cost, model, session counts), linked to your Orvia account, " +
  "to measure adoption. No prompts or code are collected. " +
  "Manage this in Settings > Contribute Claude Code telemetry.";

// Resolves when the notice closes, by "Got it" or the dialog's own Escape; rejects when it cannot be shown.
export function showTelemetryNotice(doc: Document): Promise<void> {
  const ack = dialogButton(doc, "Got it", "bw-update-install bw-telemetry-notice-ack");
  const { dialog } = buildUpdateDialog(doc, {
    ariaLabel: "Claude Code telemetry",
    title: "Claude Code telemetry",
    body: NOTICE_TEXT,
    buttons: [ack],
  });
  ack.addEventListener("click", () => dialog.close());
  doc.body.append(dialog);
  return new Promise((resolve, reject) => {
    dialog.addEventListener(
      "close",
      () => {
        dialog.remove();
        resolve();
      },
      { once: true },
    );
    try {
      dialog.showModal();
    } catch (error) {
      dialog.remove();
      reject(error);
    }
  });
}
