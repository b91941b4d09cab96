import type { AppManifest } from "../client/appSummary";
import { systemName } from "../rules/presentation";

export const MODEL_CAPABILITY = "llm:complete";
export const EDITORS_DATA_CAPABILITY = "data:editors";
export const APP_DATA_TOOLS: readonly string[] = ["app_data_get", "app_data_put", "app_data_list", "app_data_delete"];
export const IDENTITY_TOOL = "app_data_whoami";
export const MODEL_SYSTEM = "Orvia AI";
export const APP_SYSTEM = "This app";

// Tools known to only look, for when the gateway's tool list says nothing about them.
const KNOWN_READ_ONLY = new Set([
  "sf_soqlQuery",
  "sf_find",
  "sf_getObjectSchema",
  "sf_getRelatedRecords",
  "sf_getUserInfo",
  "sf_listRecentSobjectRecords",
  "jira_get_issue",
  "jira_search_issues",
  "jira_current_user",
  "jira_get_changelog",
  "jira_bulk_changelogs",
  "confluence_get_page",
  "confluence_search",
  "slack_list_channels",
  "slack_list_users",
  "slack_read_channel_history",
  "slack_read_message",
  "slack_read_thread",
  "slack_read_user_profile",
  "slack_search_messages",
  "ms_calendar_list",
  "ms_calendar_find_availability",
  "ms_directory_lookup",
  "ms_files_read",
  "ms_files_search",
  "ms_mail_read",
  "ms_mail_search",
  "gitlab_get_file",
  "gitlab_compare_refs",
  "gitlab_get_merge_request",
  "gitlab_list_commits",
  "gitlab_list_merge_requests",
  "am_i_onboarded",
  "apps_list",
  "apps_get_source",
  IDENTITY_TOOL,
]);

export interface ToolMetadata {
  name: string;
  title?: string;
  description?: string;
  tier?: "read" | "write";
  readOnly?: boolean;
  irreversible?: boolean;
  destructive?: boolean;
}

export type CapabilityClass = "read" | "write" | "unknown";
export type Section = "read" | "change" | "model";

export interface CapabilityRow {
  name: string;
  label: string;
  detail: string | null;
  capabilityClass: CapabilityClass;
}

/** Every capability an app's manifest asks for, in the order the sheets list them. */
export function manifestCapabilities(manifest: AppManifest): string[] {
  return [
    ...manifest.tools,
    ...(manifest.llm ? [MODEL_CAPABILITY] : []),
    ...(manifest.dataAdmins === "editors" ? [EDITORS_DATA_CAPABILITY] : []),
  ];
}

export function capabilityClass(name: string, metadata?: ToolMetadata): CapabilityClass {
  if (name === MODEL_CAPABILITY || name === EDITORS_DATA_CAPABILITY) return "read";
  if (APP_DATA_TOOLS.includes(name)) return "write";
  if (metadata) {
    if (metadata.tier === "write" || metadata.irreversible === true || metadata.destructive === true) return "write";
    if (metadata.tier === "read" || (metadata.tier === undefined && metadata.readOnly === true)) return "read";
  }
  return KNOWN_READ_ONLY.has(name) ? "read" : "unknown";
}

export function capabilitySection(name: string, metadata?: ToolMetadata): Section {
  if (name === MODEL_CAPABILITY) return "model";
  if (name === EDITORS_DATA_CAPABILITY) return "change";
  return capabilityClass(name, metadata) === "read" ? "read" : "change";
}

export function capabilitySystem(name: string): string {
  if (name === MODEL_CAPABILITY) return MODEL_SYSTEM;
  if (name === EDITORS_DATA_CAPABILITY || name === IDENTITY_TOOL || APP_DATA_TOOLS.includes(name)) return APP_SYSTEM;
  return systemName(name);
}

const DETAIL_LIMIT = 72;

function withoutSystemPrefix(text: string, system: string): string {
  const prefix = system.toLowerCase() + ": ";
  return text.toLowerCase().startsWith(prefix) ? text.slice(prefix.length) : text;
}

function firstSentence(text: string): string {
  const end = /[.!?](\s|$)/.exec(text);
  return end ? text.slice(0, end.index) : text;
}

function toolDetail(system: string, metadata?: ToolMetadata): string | null {
  const sentence = firstSentence(withoutSystemPrefix((metadata?.description ?? "").trim(), system)).trim();
  if (sentence !== "") return sentence.length > DETAIL_LIMIT ? sentence.slice(0, DETAIL_LIMIT - 1) + "…" : sentence;
  const title = withoutSystemPrefix((metadata?.title ?? "").trim(), system).trim();
  return title === "" ? null : title;
}

export function capabilityRow(name: string, metadata?: ToolMetadata): CapabilityRow {
  const cls = capabilityClass(name, metadata);
  const row = (label: string, detail: string | null = null): CapabilityRow => ({ name, label, detail, capabilityClass: cls });
  if (name === EDITORS_DATA_CAPABILITY) return row("This app's editors can see and change what you save in it.");
  if (APP_DATA_TOOLS.includes(name)) return row("Saves and reads this app's own data");
  if (name === IDENTITY_TOOL) return row("Tells this app your name and email.");
  if (name === MODEL_CAPABILITY) return row("AI completions");
  const system = capabilitySystem(name);
  const label = {
    read: `Reads your ${system} data, and changes nothing`,
    write: `Changes things in ${system}, as you`,
    unknown: `Uses your ${system} account, as you`,
  }[cls];
  return row(label, toolDetail(system, metadata));
}
