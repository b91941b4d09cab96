import { isBuilderRoute, pickActiveHref } from "./routes";

export function markActiveLink(doc: Document, pathname: string): void {
  const links = [...doc.querySelectorAll<HTMLElement>(".bw-nav__link")];
  const hrefs = links.map((link) => link.getAttribute("href") ?? "");
  const winner = pickActiveHref(hrefs, pathname);
  links.forEach((link, index) => {
    if (winner !== null && hrefs[index] === winner) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  });
}

export function updateNewChatVisibility(doc: Document, pathname: string): void {
  const button = doc.querySelector<HTMLElement>("[data-shell-new-chat]");
  if (button) button.hidden = isBuilderRoute(pathname);
}
