import { element } from "./element";

export interface SettingsDialog {
  dialog: HTMLDialogElement;
  body: HTMLDivElement;
}

export function buildSettingsDialog(doc: Document): SettingsDialog {
  const close = element(doc, "button", {
    className: "bw-settings__close",
    text: "✕",
    attrs: { type: "button", "aria-label": "Close" },
  });
  const body = element(doc, "div", { className: "bw-settings__body" });
  const dialog = element(
    doc,
    "dialog",
    { className: "bw-settings", attrs: { "aria-label": "Settings" } },
    element(doc, "header", { className: "bw-settings__header" }, element(doc, "h2", { text: "Settings" }), close),
    body,
  );
  close.addEventListener("click", () => dialog.close());
  return { dialog, body };
}

export function settingsSection(doc: Document, ...children: (Node | string)[]): HTMLElement {
  return element(doc, "section", { className: "bw-settings__section" }, ...children);
}

export interface CheckboxOption {
  section: HTMLElement;
  checkbox: HTMLInputElement;
}

export function checkboxOption(doc: Document, label: string, hint?: string): CheckboxOption {
  const checkbox = element(doc, "input", { attrs: { type: "checkbox" } });
  const section = settingsSection(
    doc,
    element(doc, "label", { className: "bw-settings__option" }, checkbox, element(doc, "span", { text: label })),
  );
  if (hint !== undefined) section.append(element(doc, "p", { className: "bw-settings__hint", text: hint }));
  return { section, checkbox };
}
