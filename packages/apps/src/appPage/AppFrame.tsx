import { useCallback, useRef } from "react";
import type { HostBridge } from "../artifactBridge/hostBridge";
import type { AppPageDeps } from "./pageDeps";

// Never same-origin, top navigation or popups that escape the sandbox: app code must not reach the studio page.
export const FRAME_SANDBOX = "allow-scripts allow-forms allow-modals allow-popups allow-downloads";
export const FRAME_PERMISSIONS = "clipboard-write";

interface AppFrameProps {
  deps: Pick<AppPageDeps, "attachBridge">;
  address: string;
  appName: string;
  /** Hears the bridge when the element is created (access undetermined) and null when it goes. */
  onBridge(bridge: HostBridge | null): void;
}

export function AppFrame({ deps, address, appName, onBridge }: AppFrameProps) {
  const latest = useRef({ deps, appName, onBridge });
  latest.current = { deps, appName, onBridge };

  // Stable, so the bridge lives exactly as long as the element; a rename keeps it.
  const attach = useCallback((frame: HTMLIFrameElement | null) => {
    if (!frame) return;
    const bridge = latest.current.deps.attachBridge(frame, latest.current.appName);
    latest.current.onBridge(bridge);
    return () => {
      bridge.detach();
      latest.current.onBridge(null);
    };
  }, []);

  return (
    <iframe
      ref={attach}
      className="apps-page__frame"
      src={address}
      title={appName}
      sandbox={FRAME_SANDBOX}
      allow={FRAME_PERMISSIONS}
    />
  );
}
