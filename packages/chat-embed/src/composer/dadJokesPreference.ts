import { DAD_JOKES_CHANGED_EVENT, DAD_JOKES_KEY } from "@orvia-studio/page-contract";
import { useDeviceSwitch } from "../view/deviceSwitch";

export function useDadJokesPreference(): boolean {
  return useDeviceSwitch(DAD_JOKES_KEY, DAD_JOKES_CHANGED_EVENT);
}
