import { element } from "../settings/element";

export interface UpdateDialogContent {
  ariaLabel: string;
  title: string;
  body: string;
  buttons: HTMLButtonElement[];
  modifier?: string;
}

export interface UpdateDialog {
  dialog: HTMLDialogElement;
  body: HTMLParagraphElement;
}

// Shared by the update prompt and the telemetry notice, which looks the same on purpose.
export function buildUpdateDialog(doc: Document, content: UpdateDialogContent): UpdateDialog {
  const body = element(doc, "p", { className: "bw-update-dialog__body", text: content.body });
  const dialog = element(
    doc,
    "dialog",
    {
      className: content.modifier ? `bw-update-dialog ${content.modifier}` : "bw-update-dialog",
      attrs: { "aria-label": content.ariaLabel },
    },
    element(
      doc,
      "header",
      { className: "bw-update-dialog__header" },
      element(doc, "h2", { className: "bw-update-dialog__title", text: content.title }),
    ),
    element(
      doc,
      "section",
      { className: "bw-update-dialog__section" },
      body,
      element(doc, "div", { className: "bw-update-dialog__actions" }, ...content.buttons),
    ),
  );
  return { dialog, body };
}

export function dialogButton(doc: Document, text: string, className: string): HTMLButtonElement {
  return element(doc, "button", { className, text, attrs: { type: "button" } });
}
