import { useEffect, useState } from "react";

/** On unless this device's key holds "false"; unreadable storage counts as on. */
export function readDeviceSwitch(key: string): boolean {
  try {
    return window.localStorage.getItem(key) !== "false";
  } catch {
    return true;
  }
}

/** The switch, read again whenever the settings dialog announces a change, so an open chat follows it. */
export function useDeviceSwitch(key: string, changedEvent: string): boolean {
  const [enabled, setEnabled] = useState(() => readDeviceSwitch(key));
  useEffect(() => {
    const reread = () => setEnabled(readDeviceSwitch(key));
    reread();
    window.addEventListener(changedEvent, reread);
    return () => window.removeEventListener(changedEvent, reread);
  }, [key, changedEvent]);
  return enabled;
}
