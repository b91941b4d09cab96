import { OPEN_SETTINGS_EVENT } from "@orvia-studio/page-contract";

export function wireAccountMenu(doc: Document, signal: AbortSignal): void {
  const trigger = doc.querySelector<HTMLElement>("[data-shell-account-trigger]");
  const menu = doc.getElementById("shell-account-menu");
  if (!trigger || !menu) return;
  const view = doc.defaultView;

  const setOpen = (open: boolean) => {
    menu.hidden = !open;
    trigger.setAttribute("aria-expanded", String(open));
  };

  trigger.addEventListener(
    "click",
    (event) => {
      event.stopPropagation();
      setOpen(menu.hidden);
    },
    { signal },
  );
  doc.addEventListener(
    "click",
    (event) => {
      if (!menu.hidden && !menu.contains(event.target as Node)) setOpen(false);
    },
    { signal },
  );
  doc.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Escape" || menu.hidden) return;
      setOpen(false);
      trigger.focus();
    },
    { signal },
  );
  menu.querySelector("[data-shell-settings]")?.addEventListener(
    "click",
    () => {
      setOpen(false);
      view?.dispatchEvent(new Event(OPEN_SETTINGS_EVENT));
    },
    { signal },
  );
}
