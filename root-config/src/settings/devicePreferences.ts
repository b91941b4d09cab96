import { DAD_JOKES_CHANGED_EVENT, DAD_JOKES_KEY, POSITIVITY_CHANGED_EVENT, POSITIVITY_KEY } from "@orvia-studio/page-contract";
import { readItem, writeItem } from "../chrome/safeStorage";
import { removeItem } from "./removeItem";

/** A switch kept on this device: on unless its key holds "false". */
export interface DevicePreference {
  key: string;
  /** Dispatched on every change, so an open chat follows the switch without a reload. */
  changedEvent: string;
  label: string;
  hint: string;
}

export const DAD_JOKES_PREFERENCE: DevicePreference = {
  key: DAD_JOKES_KEY,
  changedEvent: DAD_JOKES_CHANGED_EVENT,
  label: "Dad jokes while you wait",
  hint: "Tells a joke in the chat composer during long responses.",
};

export const POSITIVITY_PREFERENCE: DevicePreference = {
  key: POSITIVITY_KEY,
  changedEvent: POSITIVITY_CHANGED_EVENT,
  label: "Bubbles of positivity",
  hint: "Kind notes from coworkers float up on a new chat. Turning them off applies to this device only.",
};

export function readDevicePreference(storage: Storage | undefined, preference: DevicePreference): boolean {
  return readItem(storage, preference.key) !== "false";
}

export function writeDevicePreference(
  storage: Storage | undefined,
  preference: DevicePreference,
  enabled: boolean,
  target: EventTarget,
): void {
  if (enabled) removeItem(storage, preference.key);
  else writeItem(storage, preference.key, "false");
  target.dispatchEvent(new CustomEvent<boolean>(preference.changedEvent, { detail: enabled }));
}
