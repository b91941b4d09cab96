import { isBuilderRoute, NAV_LINKS, pickActiveHref } from "../routing/routeTable";

export function markActiveLink(doc: Document, pathname: string): void {
  const winner = pickActiveHref(NAV_LINKS, pathname);
  for (const link of doc.querySelectorAll<HTMLElement>(".bw-nav__link")) {
    if (winner !== null && link.getAttribute("href") === winner) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  }
}

export function updateNewChatVisibility(doc: Document, pathname: string): void {
  const button = doc.querySelector<HTMLElement>("[data-shell-new-chat]");
  if (button) button.hidden = isBuilderRoute(pathname);
}
