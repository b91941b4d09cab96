import type { ConnectionsClient } from "./connectionsClient";

/** What the page needs from outside, so tests can hand it fakes. */
export interface ConnectionsPageDeps {
  client: ConnectionsClient;
  gatewayBaseUrl: string;
  isDesktop: boolean;
  /** Opens an https URL in the system browser (desktop only). */
  openExternal: (url: string) => Promise<void>;
  /** Starts sign-in with the current address as the return URL. */
  signIn: () => void;
}
