import { TITLE_EVENT } from "@orvia-studio/page-contract";
import { routeTitle } from "../routing/routeTable";

// A module's own title holds only for the path it was set on; a move elsewhere falls back to the route title.
export function wireTitle(doc: Document, location: Pick<Location, "pathname">, signal: AbortSignal): void {
  const title = doc.getElementById("shell-title");
  const view = doc.defaultView;
  if (!title || !view) return;
  let override: { pathname: string; text: string } | null = null;

  const refresh = () => {
    if (override && override.pathname === location.pathname) {
      title.textContent = override.text;
      return;
    }
    override = null;
    title.textContent = routeTitle(location.pathname);
  };

  view.addEventListener(
    TITLE_EVENT,
    (event) => {
      const detail: unknown = (event as CustomEvent).detail;
      if (typeof detail !== "string" || detail === "") return;
      override = { pathname: location.pathname, text: detail };
      title.textContent = detail;
    },
    { signal },
  );
  view.addEventListener("single-spa:routing-event", refresh, { signal });
  refresh();
}
