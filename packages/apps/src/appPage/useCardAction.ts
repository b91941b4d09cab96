import { useState } from "react";
import { errorText } from "../rules/presentation";

export interface CardAction {
  busy: boolean;
  error: string | null;
  /**
   * Runs one write and answers whether it worked. After a success the card stays busy, because
   * it is about to move on; a failure frees it again and shows the gateway's reason or `fallback`.
   */
  run(write: () => Promise<unknown>, fallback: string): Promise<boolean>;
}

/** The one write a page card makes, with its busy flag and its error line. */
export function useCardAction(): CardAction {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  return {
    busy,
    error,
    async run(write, fallback) {
      setBusy(true);
      setError(null);
      try {
        await write();
        return true;
      } catch (failure) {
        setBusy(false);
        setError(errorText(failure, fallback));
        return false;
      }
    },
  };
}
