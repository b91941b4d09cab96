import { DAD_JOKES_CHANGED_EVENT, DAD_JOKES_KEY } from "@orvia-studio/page-contract";
import { useEffect, useState } from "react";

/** On unless the key holds "false"; unreadable storage counts as on. */
export function readDadJokesPreference(): boolean {
  try {
    return window.localStorage.getItem(DAD_JOKES_KEY) !== "false";
  } catch {
    return true;
  }
}

export function useDadJokesPreference(): boolean {
  const [enabled, setEnabled] = useState(readDadJokesPreference);
  useEffect(() => {
    const reread = () => setEnabled(readDadJokesPreference());
    reread();
    window.addEventListener(DAD_JOKES_CHANGED_EVENT, reread);
    return () => window.removeEventListener(DAD_JOKES_CHANGED_EVENT, reread);
  }, []);
  return enabled;
}
