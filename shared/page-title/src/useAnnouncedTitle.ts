import { TITLE_EVENT } from "@orvia-studio/page-contract";
import { useEffect } from "react";

/** Tells the shell the page's title now and again after every route change (the shell resets it). */
export function useAnnouncedTitle(title: string): void {
  useEffect(() => {
    const announce = () => window.dispatchEvent(new CustomEvent(TITLE_EVENT, { detail: title }));
    announce();
    window.addEventListener("single-spa:routing-event", announce);
    return () => window.removeEventListener("single-spa:routing-event", announce);
  }, [title]);
}
