import { DAD_JOKES_CHANGED_EVENT, DAD_JOKES_KEY } from "@orvia-studio/page-contract";
import { readItem, writeItem } from "../chrome/safeStorage";
import { removeItem } from "./removeItem";

export function readDadJokes(storage: Storage | undefined): boolean {
  return readItem(storage, DAD_JOKES_KEY) !== "false";
}

// The chat module listens for the event, so an open chat follows the switch without a reload.
export function writeDadJokes(storage: Storage | undefined, enabled: boolean, target: EventTarget): void {
  if (enabled) removeItem(storage, DAD_JOKES_KEY);
  else writeItem(storage, DAD_JOKES_KEY, "false");
  target.dispatchEvent(new CustomEvent<boolean>(DAD_JOKES_CHANGED_EVENT, { detail: enabled }));
}
