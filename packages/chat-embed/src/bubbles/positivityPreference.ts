import { POSITIVITY_CHANGED_EVENT, POSITIVITY_KEY } from "@orvia-studio/page-contract";
import { useDeviceSwitch } from "../view/deviceSwitch";

/** Whether this device shows the bubbles of positivity; follows the settings dialog's switch. */
export function usePositivityPreference(): boolean {
  return useDeviceSwitch(POSITIVITY_KEY, POSITIVITY_CHANGED_EVENT);
}
