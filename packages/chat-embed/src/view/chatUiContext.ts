import { createContext, useContext } from "react";
import type { ApprovalMode, ChatModel, SkillSummary } from "../client";

/** The chat settings a host supplies: models, approval level and skills shared with the composer. */
export interface ChatUiSettings {
  models: ChatModel[];
  selectedModelId: string | null;
  setSelectedModelId(id: string | null): void;
  approvalLevel: ApprovalMode;
  setApprovalLevel(level: ApprovalMode): void;
  fullAccessAcknowledged: boolean;
  acknowledgeFullAccess(): void;
  skills: SkillSummary[];
  selectedSkillName: string | null;
  setSelectedSkillName(name: string | null): void;
  openToolPermissions?: () => void;
}

export const ChatUiContext = createContext<ChatUiSettings | null>(null);

export function useChatUi(): ChatUiSettings | null {
  return useContext(ChatUiContext);
}
