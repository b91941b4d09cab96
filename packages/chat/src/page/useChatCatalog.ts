import type { ChatClient, ChatModel, SkillSummary } from "@orvia-studio/chat-embed";
import { useEffect, useState } from "react";

/** The models and skills the composer offers, read once per mount, and the user's picks among them. */
export function useChatCatalog(
  chat: Pick<ChatClient, "listModels" | "listSkills">,
  enabled: boolean,
  reportError: (error: unknown) => void,
) {
  const [models, setModels] = useState<ChatModel[]>([]);
  const [selectedModelId, setSelectedModelId] = useState<string | null>(null);
  const [skills, setSkills] = useState<SkillSummary[]>([]);
  const [selectedSkillName, setSelectedSkillName] = useState<string | null>(null);

  useEffect(() => {
    if (!enabled) return;
    let live = true;
    chat.listModels().then((list) => live && setModels(list), reportError);
    chat.listSkills().then((list) => live && setSkills(list), reportError);
    return () => {
      live = false;
    };
    // Read once per mount of the page.
  }, []);

  return { models, selectedModelId, setSelectedModelId, skills, selectedSkillName, setSelectedSkillName };
}
