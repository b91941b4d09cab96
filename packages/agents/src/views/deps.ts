import type { GatewayClient } from "@orvia-studio/sdk";
import type { ComponentType } from "react";
import type { AgentsClient } from "../client/agentsClient";
import type { InboxClient, WatchesClient, WorkspaceAgentsClient } from "../client/optionalClients";

export interface MarkdownProps {
  text: string;
  mediaOrigins: readonly string[];
  openExternal: ((url: string) => Promise<void>) | null;
  className?: string;
}

/** Everything the module's views reach the outside through, built once per mount. */
export interface AgentsDeps {
  gatewayBaseUrl: string;
  agents: AgentsClient;
  inbox: InboxClient | null;
  watches: WatchesClient | null;
  workspace: WorkspaceAgentsClient | null;
  gateway: Pick<GatewayClient, "getProfile" | "imageUrl">;
  /** The chat's Markdown renderer, loaded on first use so the route's first load stays small. */
  loadMarkdown: () => Promise<ComponentType<MarkdownProps>>;
  /** Clears the session and reloads into the sign-in surface. */
  bounce: () => void;
  readCachedProfile: () => string | null;
  now: () => number;
}
