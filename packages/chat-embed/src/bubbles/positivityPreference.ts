import { POSITIVITY_KEY } from "@orvia-studio/page-contract";

/** On unless this device's key holds "false"; unreadable storage counts as on. */
export function readPositivityPreference(): boolean {
  try {
    return window.localStorage.getItem(POSITIVITY_KEY) !== "false";
  } catch {
    return true;
  }
}
