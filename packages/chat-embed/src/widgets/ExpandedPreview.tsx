import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useModalFocus } from "../permissions/useModalFocus";

export interface ExpandedPreviewProps {
  filename: string;
  onClose(): void;
  children: ReactNode;
}

/** The preview over the whole window: the rest of the page inert, focus kept inside until it closes. */
export function ExpandedPreview({ filename, onClose, children }: ExpandedPreviewProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  useModalFocus(dialog, close, onClose);
  useEffect(() => {
    const host = dialog.current?.parentElement;
    const others = [...document.body.children].filter(
      (element): element is HTMLElement => element instanceof HTMLElement && element !== host && !element.inert,
    );
    for (const element of others) element.inert = true;
    return () => {
      for (const element of others) element.inert = false;
    };
  }, []);
  return createPortal(
    <div ref={dialog} className="ochat-document-expanded" role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <header className="ochat-document-panel-head" data-window-drag-region="">
        <span id={titleId} className="ochat-widget-title">
          {filename}
        </span>
        <button ref={close} type="button" aria-label="Close full window" onClick={onClose}>
          ✕
        </button>
      </header>
      {children}
    </div>,
    document.body,
  );
}
