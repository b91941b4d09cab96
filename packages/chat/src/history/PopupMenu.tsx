import { useEffect, useEffectEvent, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import type { MenuItem, Submenu } from "./menuItem";

export interface PopupMenuProps {
  items: MenuItem[];
  /** `returnFocus` is true when the menu closed from inside (an action or Escape), not from a click elsewhere. */
  onClose(returnFocus: boolean): void;
  /** The control that opened the menu: pressing it is not a click outside. */
  anchor?: RefObject<HTMLElement | null>;
  label?: string;
}

const EMPTY_MENU = "Nothing here yet.";

function focusableItems(list: HTMLElement | null): HTMLElement[] {
  return list ? [...list.querySelectorAll<HTMLElement>('[role="menuitem"]')] : [];
}

export function PopupMenu({ items, onClose, anchor, label }: PopupMenuProps) {
  const [trail, setTrail] = useState<Submenu[]>([]);
  const listRef = useRef<HTMLUListElement>(null);
  const closeFromOutside = useEffectEvent(() => onClose(false));
  const submenu = trail.at(-1);
  const shown = submenu ? submenu.items : items;

  useEffect(() => {
    const list = listRef.current;
    (focusableItems(list)[0] ?? list)?.focus();
  }, [trail]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target instanceof Node ? event.target : null;
      if (listRef.current?.contains(target) || anchor?.current?.contains(target)) return;
      closeFromOutside();
    };
    document.addEventListener("pointerdown", onPointerDown);
    return () => document.removeEventListener("pointerdown", onPointerDown);
  }, [anchor]);

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
      return;
    }
    if (event.key === "Tab") {
      onClose(false);
      return;
    }
    const entries = focusableItems(listRef.current);
    if (entries.length === 0) return;
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const next =
      event.key === "ArrowDown" ? (at + 1) % entries.length
      : event.key === "ArrowUp" ? (at <= 0 ? entries.length : at) - 1
      : event.key === "Home" ? 0
      : event.key === "End" ? entries.length - 1
      : null;
    if (next === null) return;
    event.preventDefault();
    entries[next]?.focus();
  };

  return (
    <ul ref={listRef} role="menu" aria-label={submenu?.label ?? label} tabIndex={-1} className="ochat-menu" onKeyDown={onKeyDown}>
      {submenu && (
        <li role="none">
          <button
            type="button"
            role="menuitem"
            className="ochat-menu__item ochat-menu__back"
            onClick={() => setTrail((open) => open.slice(0, -1))}
          >
            {"‹ " + submenu.label}
          </button>
        </li>
      )}
      {shown.length === 0 && (
        <li role="none" className="ochat-menu__note">
          {EMPTY_MENU}
        </li>
      )}
      {shown.map((item, index) => (
        <li role="none" key={`${trail.length}:${index}`} className={item.kind === "note" ? "ochat-menu__note" : undefined}>
          {item.kind === "note" ? (
            item.text
          ) : (
            <button
              type="button"
              role="menuitem"
              className={item.kind === "submenu" ? "ochat-menu__item ochat-menu__item--submenu" : "ochat-menu__item"}
              onClick={() => {
                if (item.kind === "submenu") {
                  setTrail((open) => [...open, item]);
                  return;
                }
                onClose(true);
                item.run();
              }}
            >
              {item.label}
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}
