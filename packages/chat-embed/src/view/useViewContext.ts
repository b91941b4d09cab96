import { useContext, type Context } from "react";

/** A context a chat view provides to its cards; a card outside a view is a programming error. */
export function useViewContext<T>(context: Context<T | null>): T {
  const value = useContext(context);
  if (!value) throw new Error("a chat card was rendered outside a chat view");
  return value;
}
