import { useSyncExternalStore } from "react";
import { isDarkTheme } from "./connectors";

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return () => observer.disconnect();
}

/** Follows the root's `data-theme`, so marks switch variant when the theme changes while open. */
export function useDarkTheme(): boolean {
  return useSyncExternalStore(subscribe, isDarkTheme);
}
