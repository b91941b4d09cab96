import type { GatewayClient } from "@orvia-studio/sdk";
import { useEffect, useState } from "react";
import { profileName } from "./firstName";

/** The name the conversation greets with: the cached one at first, the profile's once it is read. */
export function useProfileName(gateway: Pick<GatewayClient, "getProfile">, enabled: boolean, initial: string | null) {
  const [userName, setUserName] = useState(initial);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    gateway.getProfile().then(
      (profile) => {
        const name = profileName(profile);
        if (live && name) setUserName(name);
      },
      // Without a profile the greeting stays as it is.
      () => undefined,
    );
    return () => {
      live = false;
    };
    // Read once per mount of the page.
  }, []);
  return userName;
}
