import { useCallback, useRef, useState, type ReactNode } from "react";
import type { MenuItem } from "./menuItem";
import { PopupMenu } from "./PopupMenu";

export interface MenuButtonProps {
  label: string;
  items: MenuItem[];
  className?: string;
  children: ReactNode;
}

/** A button that opens a popup menu below itself. */
export function MenuButton({ label, items, className, children }: MenuButtonProps) {
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const close = useCallback((returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) buttonRef.current?.focus();
  }, []);

  return (
    <span className="ochat-menu-anchor">
      <button
        ref={buttonRef}
        type="button"
        className={className}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((wasOpen) => !wasOpen)}
      >
        {children}
      </button>
      {open && <PopupMenu items={items} onClose={close} anchor={buttonRef} label={label} />}
    </span>
  );
}
