import type { AuthClient, FetchLike, GatewayClient, GatewayConnection } from "@orvia-studio/sdk";
import type { AlwaysAllowStore, ChatClient } from "@orvia-studio/chat-embed";

/** What the chat page is built from; made once when the module loads (tests pass fakes). */
export interface ChatPageDeps {
  gatewayBaseUrl: string;
  fetchImpl: FetchLike;
  auth: AuthClient;
  chat: ChatClient;
  /** Reads the profile (app id "chat"). */
  gateway: Pick<GatewayClient, "getProfile">;
  allowStore: AlwaysAllowStore;
  /** Where the empty chat's bubbles of positivity reach the gateway; used while this device's switch is on. */
  positivity?: GatewayConnection;
  /** The bubbles' "How this works" page (an https address from the runtime configuration). */
  positivityHelpUrl?: string;
  /** Clears the session and sends the user to the sign-in surface with the expired notice. */
  bounce(): void;
}
