import { useEffect, useRef } from "react";

interface DockKeys {
  /** Closes the innermost open thing: the remove confirmation, else the menu. */
  escape(): void;
  toggle(): void;
}

/** Window-wide while the page is shown: Escape, and Command or Control with "." to toggle the dock. */
export function useDockKeys(keys: DockKeys): void {
  const current = useRef(keys);
  current.current = keys;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") current.current.escape();
      else if (event.key === "." && (event.metaKey || event.ctrlKey)) {
        event.preventDefault();
        current.current.toggle();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
