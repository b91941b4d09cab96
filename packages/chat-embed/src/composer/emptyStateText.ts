import type { ApprovalMode } from "../client";

export function greetingText(userName: string | undefined): string {
  const firstName = userName?.trim().split(/\s+/)[0];
  return firstName ? `What can I help you with, ${firstName}?` : "What can I help you with?";
}

const LEDE = "Ask a question or start a task. Orvia can pull from Drive, Confluence, and Jira";

export function ledeText(level: ApprovalMode | null): string {
  if (level === "all") return LEDE + ", and acts without pausing. You can change this anytime.";
  if (level === "ask" || level === "reads") return LEDE + ", and checks with you before it writes or sends.";
  return LEDE + ".";
}
