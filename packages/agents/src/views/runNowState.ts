export interface RunNowState {
  enabled: boolean;
  /** Why it is disabled, or the note shown beside an enabled button. */
  reason: string | null;
}

interface RunNowInput {
  status: string;
  approvalMode: string;
  autonomyRelaxed: boolean;
  busy: boolean;
  pendingChanges: boolean;
}

/** Whether Run now may start the published agent, first matching rule wins. */
export function runNowState({ status, approvalMode, autonomyRelaxed, busy, pendingChanges }: RunNowInput): RunNowState {
  if (status === "draft") {
    return { enabled: false, reason: "Not published yet. Try it in the chat, or publish it to use Run now." };
  }
  if (status === "archived") return { enabled: false, reason: "It is archived, so it cannot run." };
  if (status !== "published") return { enabled: false, reason: null };
  if (approvalMode === "all" && !autonomyRelaxed) {
    return { enabled: false, reason: "It is set to never ask, which cannot run unattended." };
  }
  return {
    enabled: !busy,
    reason: pendingChanges ? "Run now uses the published version, not your unpublished changes." : null,
  };
}
