import type { FetchLike, GatewayClient } from "@orvia-studio/sdk";
import type * as ChatEmbed from "@orvia-studio/chat-embed";
import type { SkillsClient } from "../client/skillsClient";

/** What the skills pages are given: built once per page load in main.tsx, fakes in tests. */
export interface SkillsDeps {
  gatewayBaseUrl: string;
  auth: { isAuthenticated(): boolean };
  skills: SkillsClient;
  /** Art: drawn by the gateway for the "skills" app, served without a token. */
  images: Pick<GatewayClient, "generateImage" | "imageUrl">;
  bounce: () => void;
  /** What the chat beside the new-skill form signs its requests with. */
  chatSession: { baseUrl: string; getToken: () => string | null; fetchImpl?: FetchLike };
  /** The chat's component, loaded only when the new-skill form is open. */
  loadChatEmbed: () => Promise<typeof ChatEmbed>;
}
