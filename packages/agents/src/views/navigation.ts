import { useCallback, useEffect, useState, type MouseEvent } from "react";
import { parseAgentsRoute, type AgentsRoute } from "../routes/agentsRoute";

const currentRoute = (): AgentsRoute => parseAgentsRoute(window.location.pathname, window.location.search);

/** The nearest scrollable box around the page (the page itself when it scrolls) goes back to the top. */
function scrollPageToTop(): void {
  let node: HTMLElement | null = document.querySelector(".agt-page");
  while (node && node.scrollHeight <= node.clientHeight) node = node.parentElement;
  (node ?? document.scrollingElement)?.scrollTo?.({ top: 0 });
}

export type Navigate = (href: string) => void;

/** The route the address names, kept in step with pushState navigation and the back/forward buttons. */
export function useAgentsRoute(): { route: AgentsRoute; navigate: Navigate } {
  const [route, setRoute] = useState(currentRoute);
  useEffect(() => {
    const onPop = () => setRoute(currentRoute());
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, []);
  const navigate = useCallback<Navigate>((href) => {
    window.history.pushState(null, "", href);
    setRoute(currentRoute());
    scrollPageToTop();
  }, []);
  return { route, navigate };
}

/** A plain primary click is handled in place; modifier and middle clicks are the browser's. */
export function inPlaceClick(event: MouseEvent<HTMLAnchorElement>, navigate: Navigate): void {
  if (event.defaultPrevented || event.button !== 0) return;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  const href = event.currentTarget.getAttribute("href");
  if (href === null || !href.startsWith("/agents")) return;
  event.preventDefault();
  navigate(href);
}
