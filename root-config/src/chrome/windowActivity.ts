// The root carries data-window-inactive exactly while the page is hidden or unfocused.
export function markWindowActivity(doc: Document): void {
  const view = doc.defaultView;
  const update = () => {
    const inactive = doc.visibilityState === "hidden" || !doc.hasFocus();
    doc.documentElement.toggleAttribute("data-window-inactive", inactive);
  };
  view?.addEventListener("focus", update);
  view?.addEventListener("blur", update);
  doc.addEventListener("visibilitychange", update);
  update();
}
