import { element } from "./element";
import { settingsSection } from "./settingsDialog";

// A modified or non-primary click opens the page elsewhere, so the settings stay open here.
function isPlainPrimaryClick(event: MouseEvent): boolean {
  return event.button === 0 && !event.ctrlKey && !event.metaKey && !event.shiftKey && !event.altKey;
}

export function memoryLinkSection(doc: Document): HTMLElement {
  const link = element(doc, "a", {
    className: "bw-settings__link",
    text: "see and manage what Orvia remembers",
    attrs: { href: "/memory" },
  });
  link.addEventListener("click", (event) => {
    if (isPlainPrimaryClick(event)) link.closest("dialog")?.close();
  });
  return settingsSection(doc, element(doc, "p", {}, element(doc, "strong", { text: "Memory:" }), " ", link));
}
