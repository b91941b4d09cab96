import { connectorOf } from "./connectors";
import {
  CAPABILITIES,
  EFFECTS,
  TIERS,
  type Capability,
  type ConnectorRule,
  type Effect,
  type Tier,
  type Tool,
  type ToolPermission,
  type ToolRow,
} from "./types";

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

const nonEmptyString = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

const isEffect = (value: unknown): value is Effect => EFFECTS.includes(value as Effect);

export interface ToolCatalogue {
  tools: Tool[];
  /** Whether the gateway says which tools are irreversible at all. */
  reportsIrreversible: boolean;
}

function readTier(entry: JsonObject): Tier {
  const tier = entry["tier"];
  if (TIERS.includes(tier as Tier)) return tier as Tier;
  return entry["readOnly"] === true ? "read" : "unclassified";
}

/** Entries without a name are dropped; a later entry with the same name replaces an earlier one. */
export function readToolCatalogue(entries: unknown): ToolCatalogue {
  const tools = new Map<string, Tool>();
  let reportsIrreversible = false;
  for (const entry of listOf(entries)) {
    if (!isObject(entry)) continue;
    const name = nonEmptyString(entry["name"]);
    if (name === null) continue;
    if ("irreversible" in entry) reportsIrreversible = true;
    const description = entry["description"];
    tools.set(name, {
      name,
      title: nonEmptyString(entry["title"]) ?? name,
      description: typeof description === "string" && description !== "" ? description : null,
      tier: readTier(entry),
      destructive: entry["destructive"] === true,
      irreversible: entry["irreversible"] === true,
      connector: nonEmptyString(entry["connector"]) ?? connectorOf(name),
    });
  }
  return { tools: [...tools.values()], reportsIrreversible };
}

export function readToolPermissions(entries: unknown): ToolPermission[] {
  return listOf(entries).flatMap((entry) => {
    if (!isObject(entry)) return [];
    const toolName = nonEmptyString(entry["toolName"]);
    const effect = entry["effect"];
    if (toolName === null || !isEffect(effect)) return [];
    const expiresAt = entry["expiresAt"];
    return [{ toolName, effect, expiresAt: typeof expiresAt === "string" ? expiresAt : null }];
  });
}

export function readConnectorRules(entries: unknown): ConnectorRule[] {
  return listOf(entries).flatMap((entry) => {
    if (!isObject(entry)) return [];
    const connector = nonEmptyString(entry["connector"]);
    const capability = entry["capability"];
    const effect = entry["effect"];
    if (connector === null || !CAPABILITIES.includes(capability as Capability) || !isEffect(effect)) return [];
    return [{ connector, capability: capability as Capability, effect }];
  });
}

/** Tools with their saved settings, sorted by name. */
export function buildRows(tools: readonly Tool[], permissions: readonly ToolPermission[]): ToolRow[] {
  const byTool = new Map(permissions.map((permission) => [permission.toolName, permission]));
  return tools
    .map((tool) => {
      const permission = byTool.get(tool.name);
      return { ...tool, setting: permission?.effect ?? null, expiresAt: permission?.expiresAt ?? null };
    })
    .sort((a, b) => a.name.localeCompare(b.name));
}
