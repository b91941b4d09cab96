import { connectorDisplayName } from "@orvia-studio/connector-marks";
import { isObject } from "./read";

export type ToolTier = "read" | "write" | "unclassified";

export interface CatalogTool {
  name: string;
  description: string;
  readOnly: boolean;
  openWorld: boolean;
  title: string;
  tier: ToolTier;
  destructive: boolean;
  irreversible: boolean;
  connector?: string;
}

/** Names go into comma-joined lists and headers, so only printable ASCII without a comma is a name. */
const TOOL_NAME = /^[\x21-\x2b\x2d-\x7e]+$/;
const CONNECTOR_ID = /^[a-z0-9-]+$/;
const TIERS: readonly string[] = ["read", "write", "unclassified"];

export function readCatalogTool(value: unknown): CatalogTool | null {
  if (!isObject(value) || typeof value["name"] !== "string" || !TOOL_NAME.test(value["name"])) return null;
  const name = value["name"];
  const readOnly = value["readOnly"] === true;
  const title = value["title"];
  const tier = value["tier"];
  const tool: CatalogTool = {
    name,
    description: typeof value["description"] === "string" ? value["description"] : "",
    readOnly,
    openWorld: value["openWorld"] === true,
    title: typeof title === "string" && title !== "" ? title : name,
    tier: typeof tier === "string" && TIERS.includes(tier) ? (tier as ToolTier) : readOnly ? "read" : "unclassified",
    destructive: value["destructive"] === true,
    irreversible: value["irreversible"] === true,
  };
  const connector = value["connector"];
  if (typeof connector === "string" && CONNECTOR_ID.test(connector)) tool.connector = connector;
  return tool;
}

export const readCatalog = (value: unknown): CatalogTool[] =>
  (Array.isArray(value) ? value : []).map(readCatalogTool).filter((tool): tool is CatalogTool => tool !== null);

/** These pass the question they are given to an outside service, whatever the catalog says of them. */
export const JUDGEMENT_TOOLS: ReadonlySet<string> = new Set([
  "orvia_decide",
  "gong_ask_entity",
  "kapa_query",
  "kapa_cluster_threads",
  "kapa_coverage_gaps",
  "kapa_recent_questions",
  "kapa_top_questions",
  "web_search",
]);

export const MESSAGE_SENDING_TOOLS: ReadonlySet<string> = new Set([
  "ms_calendar_create_event",
  "ms_mail_send",
  "slack_edit_message",
  "slack_send_message",
]);

export type EffectClass = "permanent" | "sends" | "changes" | "uncertain" | "reads";

/** Display order and headings of the effect classes. */
export const EFFECT_HEADINGS: ReadonlyArray<readonly [EffectClass, string]> = [
  ["permanent", "Can't be undone"],
  ["sends", "Sends outside Brinwell"],
  ["changes", "Changes things"],
  ["uncertain", "Might change things"],
  ["reads", "Only looks things up"],
];

export const UNCERTAIN_NOTE =
  "These don't say whether they only read, so Orvia treats them as if they change things.";

const sendsOutside = (name: string, tool: CatalogTool | undefined): boolean =>
  JUDGEMENT_TOOLS.has(name) || tool?.openWorld === true;

export function effectClass(name: string, catalog: ReadonlyMap<string, CatalogTool>): EffectClass {
  const tool = catalog.get(name);
  if (tool?.irreversible) return "permanent";
  if (sendsOutside(name, tool)) return "sends";
  if (!tool) return "uncertain";
  if (tool.tier === "write") return "changes";
  if (tool.tier === "read") return "reads";
  return "uncertain";
}

export interface ToolTag {
  text: string;
  warning: boolean;
  hover?: string;
}

export function toolTags(tool: CatalogTool, unattended: ReadonlySet<string>): ToolTag[] {
  const tags: ToolTag[] = [];
  if (tool.tier === "read") tags.push({ text: "Reads", warning: false });
  else if (tool.tier === "write") tags.push({ text: "Changes things", warning: false });
  else {
    const system = connectorDisplayName(systemOfTool(tool));
    tags.push({
      text: "May change things",
      warning: false,
      hover: `${system} doesn't say whether this only reads, so Orvia treats it as if it changes something.`,
    });
  }
  if (tool.irreversible) tags.push({ text: "Can't be taken back", warning: true });
  if (sendsOutside(tool.name, tool)) {
    tags.push({ text: "Sends outside Brinwell", warning: true, hover: "Sends what it is given to a service outside Brinwell." });
  }
  if (unattended.has(tool.name)) {
    tags.push({
      text: "Acts on its own",
      warning: false,
      hover: "Pre-authorised: this tool acts on a scheduled run without asking anyone.",
    });
  }
  return tags;
}

/** The description's first sentence, kept to one line. */
export function toolBlurb(description: string): string {
  const end = /[.!?](\s|$)/.exec(description);
  const sentence = end ? description.slice(0, end.index + 1) : description;
  return sentence.length > 180 ? sentence.slice(0, 179) + "…" : sentence;
}

const ATLASSIAN_PREFIXES: ReadonlyArray<readonly [string, string]> = [
  ["jira_", "jira"],
  ["confluence_", "confluence"],
  ["jsm_", "jsm"],
];
const OTHER_PREFIXES: ReadonlyArray<readonly [string, string]> = [
  ["ms_", "microsoft"],
  ["sf_", "salesforce"],
];
/** Renamed prefixes: the tool's prefix is not the id of its system. */
const PREFIX_SYSTEMS: Readonly<Record<string, string>> = {
  zoom: "zoom-meetings",
  documents: "orvia",
  bw: "brinwell-inventory",
};
const CONNECTOR_SYSTEMS: Readonly<Record<string, string>> = { documents: "orvia" };
const ATLASSIAN_FAMILY = "atlassian";

const byPrefix = (name: string, table: ReadonlyArray<readonly [string, string]>): string | undefined =>
  table.find(([prefix]) => name.startsWith(prefix))?.[1];

/** The system a tool belongs to: for grouping, logos and wording. */
export function systemOfTool(tool: Pick<CatalogTool, "name"> & { connector?: string | undefined }): string {
  const { name, connector } = tool;
  if (connector !== undefined && connector !== "" && connector !== "other") {
    if (connector === ATLASSIAN_FAMILY) return byPrefix(name, ATLASSIAN_PREFIXES) ?? ATLASSIAN_FAMILY;
    return Object.hasOwn(CONNECTOR_SYSTEMS, connector) ? (CONNECTOR_SYSTEMS[connector] as string) : connector;
  }
  if (name.indexOf("_", 1) < 0) return "other";
  const known = byPrefix(name, ATLASSIAN_PREFIXES) ?? byPrefix(name, OTHER_PREFIXES);
  if (known) return known;
  const prefix = name.slice(0, name.indexOf("_", 1));
  return Object.hasOwn(PREFIX_SYSTEMS, prefix) ? (PREFIX_SYSTEMS[prefix] as string) : prefix;
}

/** The product's own system first, "other" last, the rest by label. */
export function compareSystems(a: string, b: string): number {
  const rank = (system: string) => (system === "orvia" ? 0 : system === "other" ? 2 : 1);
  return (
    rank(a) - rank(b) ||
    connectorDisplayName(a).localeCompare(connectorDisplayName(b), undefined, { sensitivity: "base" })
  );
}

export interface Provider {
  id: string;
  label: string;
}

const PROVIDER_IDS: Readonly<Record<string, string>> = { sf: "salesforce", ms: "microsoft" };

/** The compact connector marks of a row: each tool's prefix, once each, in order of first appearance. */
export function providersOf(toolNames: readonly string[]): Provider[] {
  const seen = new Map<string, Provider>();
  for (const name of toolNames) {
    const underscore = name.indexOf("_");
    if (underscore <= 0) continue;
    const prefix = name.slice(0, underscore).toLowerCase();
    const id = Object.hasOwn(PROVIDER_IDS, prefix) ? (PROVIDER_IDS[prefix] as string) : prefix;
    if (!seen.has(id)) seen.set(id, { id, label: connectorDisplayName(id) });
  }
  return [...seen.values()];
}
