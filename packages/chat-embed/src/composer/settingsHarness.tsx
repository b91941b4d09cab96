import { useState, type ReactNode } from "react";
import { vi } from "vitest";
import type { ApprovalMode, ChatModel, SkillSummary } from "../client";
import { ChatUiContext, type ChatUiSettings } from "../view/chatUiContext";

export interface HarnessSpies {
  setSelectedModelId: ReturnType<typeof vi.fn<(id: string | null) => void>>;
  setApprovalLevel: ReturnType<typeof vi.fn<(level: ApprovalMode) => void>>;
  setSelectedSkillName: ReturnType<typeof vi.fn<(name: string | null) => void>>;
  acknowledgeFullAccess: ReturnType<typeof vi.fn<() => void>>;
}

export interface HarnessOptions {
  models?: ChatModel[];
  selectedModelId?: string | null;
  approvalLevel?: ApprovalMode;
  skills?: SkillSummary[];
  selectedSkillName?: string | null;
  openToolPermissions?: () => void;
}

/** A host that keeps the chat settings in state, as the chat page does, and records every change. */
export function createSettingsHarness(options: HarnessOptions = {}) {
  const spies: HarnessSpies = {
    setSelectedModelId: vi.fn(),
    setApprovalLevel: vi.fn(),
    setSelectedSkillName: vi.fn(),
    acknowledgeFullAccess: vi.fn(),
  };
  function SettingsHost({ children }: { children: ReactNode }) {
    const [selectedModelId, setSelectedModelId] = useState(options.selectedModelId ?? null);
    const [approvalLevel, setApprovalLevel] = useState<ApprovalMode>(options.approvalLevel ?? "ask");
    const [selectedSkillName, setSelectedSkillName] = useState(options.selectedSkillName ?? null);
    const [fullAccessAcknowledged, setAcknowledged] = useState(false);
    const settings: ChatUiSettings = {
      models: options.models ?? [],
      selectedModelId,
      setSelectedModelId(id) {
        spies.setSelectedModelId(id);
        setSelectedModelId(id);
      },
      approvalLevel,
      setApprovalLevel(level) {
        spies.setApprovalLevel(level);
        setApprovalLevel(level);
        setAcknowledged(false);
      },
      fullAccessAcknowledged,
      acknowledgeFullAccess() {
        spies.acknowledgeFullAccess();
        setAcknowledged(true);
      },
      skills: options.skills ?? [],
      selectedSkillName,
      setSelectedSkillName(name) {
        spies.setSelectedSkillName(name);
        setSelectedSkillName(name);
      },
      ...(options.openToolPermissions ? { openToolPermissions: options.openToolPermissions } : {}),
    };
    return <ChatUiContext.Provider value={settings}>{children}</ChatUiContext.Provider>;
  }
  return { SettingsHost, spies };
}
