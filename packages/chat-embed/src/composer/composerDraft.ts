import { createContext, useContext, useEffect, type RefObject } from "react";

/** What the empty state's cards may do with the composer around them. */
export interface ComposerDraft {
  /** Replaces the composer's text and focuses it. */
  setText(text: string): void;
  /** Sends a text with the pending attachments and clears the composer. */
  submit(text: string): void;
}

export const ComposerDraftContext = createContext<RefObject<ComposerDraft | null> | null>(null);

/** Registers the mounted composer with the empty state above it, if any. */
export function useRegisterComposerDraft(draft: ComposerDraft): void {
  const slot = useContext(ComposerDraftContext);
  useEffect(() => {
    if (!slot) return;
    slot.current = draft;
    return () => {
      if (slot.current === draft) slot.current = null;
    };
  }, [slot, draft]);
}
