import type { ApprovalMode } from "../client";

export interface ApprovalOption {
  value: ApprovalMode;
  title: string;
  badge: string | null;
  chip: string;
  detail: string;
  warning: boolean;
}

export const APPROVAL_OPTIONS: readonly ApprovalOption[] = [
  {
    value: "ask",
    title: "Ask every time",
    badge: "Recommended",
    chip: "Always ask",
    detail: "Pause before any action that writes or sends.",
    warning: false,
  },
  {
    value: "reads",
    title: "Auto-approve reads",
    badge: null,
    chip: "Auto reads",
    detail: "Run reads and lookups automatically — still ask before writes or sends.",
    warning: false,
  },
  {
    value: "all",
    title: "Full access",
    badge: null,
    chip: "Full access",
    detail: "Orvia runs every action without pausing. Use with care.",
    warning: true,
  },
];

export function approvalOption(level: ApprovalMode): ApprovalOption {
  return APPROVAL_OPTIONS.find((option) => option.value === level) ?? (APPROVAL_OPTIONS[0] as ApprovalOption);
}

/** The banner shows while full access is on and the user has not dismissed it for this thread. */
export function fullAccessBannerShown(settings: { approvalLevel: ApprovalMode; fullAccessAcknowledged: boolean } | null): boolean {
  return settings !== null && settings.approvalLevel === "all" && !settings.fullAccessAcknowledged;
}
