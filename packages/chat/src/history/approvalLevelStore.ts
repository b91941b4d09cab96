import type { ApprovalMode } from "@orvia-studio/chat-embed";

const APPROVAL_LEVEL_KEY = "orvia.chat.approvalLevel";
const APPROVAL_LEVELS: readonly string[] = ["ask", "reads", "all"] satisfies ApprovalMode[];

const isApprovalMode = (value: string): value is ApprovalMode => APPROVAL_LEVELS.includes(value);

/** The level a new chat starts in: "all" when never chosen, "ask" when the stored value cannot be trusted. */
export function readApprovalLevel(): ApprovalMode {
  try {
    const stored = localStorage.getItem(APPROVAL_LEVEL_KEY);
    if (stored === null) return "all";
    return isApprovalMode(stored) ? stored : "ask";
  } catch {
    return "ask";
  }
}

export function storeApprovalLevel(level: ApprovalMode): void {
  try {
    localStorage.setItem(APPROVAL_LEVEL_KEY, level);
  } catch {
    // Blocked or full storage: the level still applies to this page, it is only not remembered.
  }
}
