import type { AgentIcon } from "./agentRecord";

export type RunStyle = "on-demand" | "unattended";

export interface AgentTemplate {
  id: string;
  name: string;
  description: string;
  icon: AgentIcon;
  tools: readonly string[];
  style: RunStyle;
  /** Why it cannot be used yet; null when it can. */
  unavailable: string | null;
}

export const RUN_STYLES: Readonly<Record<RunStyle, readonly [string, string]>> = {
  "on-demand": ["You run it", "You press Run now, then approve the one action that delivers."],
  unattended: ["Runs itself", "Completes on its schedule without anybody approving anything."],
};

/** The starting points the module ships with. */
export const AGENT_TEMPLATES: readonly AgentTemplate[] = [
  {
    id: "scheduled-digest-slack",
    name: "Scheduled digest → Slack",
    description: "Summary of a channel, posted back to it once you approve the send.",
    icon: "clock",
    tools: ["slack_list_channels", "slack_read_channel_history", "slack_send_message"],
    style: "on-demand",
    unavailable: null,
  },
  {
    id: "intake-form-tickets",
    name: "Intake form → tickets",
    description: "Turn a structured request into JSM or Jira issues.",
    icon: "form",
    tools: [],
    style: "on-demand",
    unavailable: "Form triggers are not available yet",
  },
  {
    id: "stale-ticket-nudge",
    name: "Stale ticket nudge → Jira",
    description: "Finds tickets that have gone quiet and comments on each, all on its own.",
    icon: "clock",
    tools: ["jira_search_issues", "jira_add_comment"],
    style: "unattended",
    unavailable: null,
  },
  {
    id: "call-insights-jira",
    name: "Call insights → Jira",
    description: "Digest customer calls and file the follow-ups.",
    icon: "mic",
    tools: ["gong_list_calls", "gong_get_call_transcript", "jira_create_issue"],
    style: "on-demand",
    unavailable: null,
  },
];
