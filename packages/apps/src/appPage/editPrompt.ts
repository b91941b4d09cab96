import { chatPromptLink } from "../rules/presentation";

/** Where "Finish it in chat", "Fix it in chat" and "Edit in chat" go: a chat that knows which app to change. */
export function editInChatLink(appId: string): string {
  return chatPromptLink(
    "Edit my Orvia app with app_id " + appId + " — load it with apps_get_source and republish with apps_publish_artifact.",
  );
}
