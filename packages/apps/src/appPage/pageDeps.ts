import type { HostBridge } from "../artifactBridge/hostBridge";
import type { ToolProxy } from "../artifactBridge/toolProxy";
import type { AppsDeps } from "../catalog/deps";
import type { GrantsClient } from "../consent/grantsClient";

/** What the app page needs beyond the catalog's deps, so tests can hand in fakes. */
export interface AppPageDeps extends AppsDeps {
  /** The desktop build skips the network notice: the window reaches the artifact origin itself. */
  desktop: boolean;
  /** The shell's root element: its `data-theme` is the theme a frame starts in. */
  root: HTMLElement;
  /** Whether an origin answers at all. */
  probeOrigin(origin: string): Promise<boolean>;
  attachBridge(frame: HTMLIFrameElement, appName: string): HostBridge;
  /** Tools and the model as the artifact app itself, so its usage is counted for it. */
  toolProxyFor(appId: string): ToolProxy;
  grants: GrantsClient;
}
