import { readToolResult } from "./toolResult";

/** What `update_agent_draft` changed in an agent's draft, and what `check_agent_ready` found. */
export interface AgentDraftChange {
  message: string;
  changed: string[];
  before: Record<string, unknown>;
  after: Record<string, unknown>;
  irreversible: string[];
  omitted: string[];
  warnings: string[];
}

export interface AgentReadiness {
  ready: boolean;
  problems: string[];
  cautions: string[];
  waitsForYou: string[];
  trigger: "schedule" | "manual";
  scheduleCron: string | null;
  scheduleTz: string | null;
  hasUnpublishedChanges: boolean;
}

/** The host's text for a field's value, or null to use the card's own. */
export type AgentFieldFormatter = (field: string, value: unknown) => string | null;

export const INSTRUCTION_LINES = 12;

const SCHEDULE_FIELDS = new Set(["triggerKind", "scheduleCron", "scheduleTz"]);
const LABELS: Record<string, string> = {
  name: "Name",
  description: "Description",
  instructions: "Instructions",
  triggerKind: "When it runs",
  scheduleCron: "When it runs",
  scheduleTz: "When it runs",
  toolAllowlist: "Tools",
  skillRefs: "Skills",
  approvalMode: "Approval",
};

export const fieldLabel = (field: string): string => LABELS[field] ?? field;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];

export function readDraftChange(output: unknown): AgentDraftChange | null {
  const result = readToolResult(output);
  if (!isRecord(result)) return null;
  const { changed, before, after } = result;
  if (!Array.isArray(changed) || !changed.every((field) => typeof field === "string")) return null;
  if (!isRecord(before) || !isRecord(after)) return null;
  return {
    message: typeof result["message"] === "string" ? result["message"] : "",
    changed: changed as string[],
    before,
    after,
    irreversible: strings(result["irreversible"]),
    omitted: strings(result["omitted"]),
    warnings: strings(result["warnings"]),
  };
}

export function readReadiness(output: unknown): AgentReadiness | null {
  const result = readToolResult(output);
  if (!isRecord(result) || typeof result["ready"] !== "boolean") return null;
  const summary = isRecord(result["summary"]) ? result["summary"] : {};
  const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);
  return {
    ready: result["ready"],
    problems: strings(result["problems"]),
    cautions: strings(result["cautions"]),
    waitsForYou: strings(result["waitsForYou"]),
    trigger: summary["trigger"] === "schedule" ? "schedule" : "manual",
    scheduleCron: text(summary["scheduleCron"]),
    scheduleTz: text(summary["scheduleTz"]),
    hasUnpublishedChanges: result["hasUnpublishedChanges"] === true,
  };
}

function itemText(item: unknown): string {
  if (isRecord(item)) {
    for (const key of ["name", "title", "skillName", "id"]) {
      if (typeof item[key] === "string") return item[key];
    }
  }
  return typeof item === "string" ? item : JSON.stringify(item);
}

const isEmpty = (value: unknown) =>
  value === undefined || value === null || value === "" || (Array.isArray(value) && value.length === 0);

/** A field's value as the card writes it: the host's text first, then the card's own rules. */
export function valueText(field: string, value: unknown, format?: AgentFieldFormatter): string {
  const hosted = format?.(field, value);
  if (typeof hosted === "string") return hosted;
  if (isEmpty(value)) return "None";
  if (field === "approvalMode" && value === "ask") return "Asks before every action";
  if (field === "approvalMode" && value === "reads") return "Reads run without asking";
  if (field === "triggerKind") return value === "schedule" ? "On a schedule" : "When you start it";
  if (Array.isArray(value)) return value.map(itemText).join(", ");
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** "When it runs" as one text: the formatted cron and time zone, or "When you start it". */
export function scheduleText(
  values: { triggerKind?: unknown; scheduleCron?: unknown; scheduleTz?: unknown },
  format?: AgentFieldFormatter,
): string {
  if (values.triggerKind !== "schedule") return "When you start it";
  const cron = isEmpty(values.scheduleCron) ? null : valueText("scheduleCron", values.scheduleCron, format);
  const zone = isEmpty(values.scheduleTz) ? null : valueText("scheduleTz", values.scheduleTz, format);
  return [cron ?? "On a schedule", zone].filter(Boolean).join(" · ");
}

export type ChangeRow =
  | { kind: "text"; label: string; text: string }
  | { kind: "instructions"; label: string; lines: string[]; hidden: number }
  | { kind: "list"; label: string; added: string[]; removed: string[]; whole: string | null };

/** One row per distinct label that changed, in the order the fields are named. */
export function changeRows(change: AgentDraftChange, format?: AgentFieldFormatter): ChangeRow[] {
  const rows: ChangeRow[] = [];
  const seen = new Set<string>();
  const irreversible = new Set(change.irreversible);
  for (const field of change.changed) {
    const label = fieldLabel(field);
    if (seen.has(label)) continue;
    seen.add(label);
    const fields = SCHEDULE_FIELDS.has(field) ? [...SCHEDULE_FIELDS] : [field];
    if (fields.some((name) => change.omitted.includes(name))) {
      rows.push({ kind: "text", label, text: field === "instructions" ? "Rewrote the instructions" : `Rewrote the ${label.toLowerCase()}` });
    } else if (field === "instructions") {
      const text = typeof change.after["instructions"] === "string" ? change.after["instructions"] : "";
      if (text.trim() === "") rows.push({ kind: "text", label, text: "Cleared the instructions" });
      else {
        const lines = text.split(/\r\n|\r|\n/);
        rows.push({ kind: "instructions", label, lines, hidden: Math.max(0, lines.length - INSTRUCTION_LINES) });
      }
    } else if (field === "toolAllowlist" || field === "skillRefs") {
      const before = Array.isArray(change.before[field]) ? (change.before[field] as unknown[]).map(itemText) : null;
      const after = Array.isArray(change.after[field]) ? (change.after[field] as unknown[]).map(itemText) : [];
      const mark = (item: string) => (field === "toolAllowlist" && irreversible.has(item) ? `${item} (cannot be undone)` : item);
      if (before === null || before.length === 0) {
        rows.push({ kind: "list", label, added: [], removed: [], whole: after.length > 0 ? after.map(mark).join(", ") : "None" });
      } else {
        rows.push({
          kind: "list",
          label,
          added: after.filter((item) => !before.includes(item)).map(mark),
          removed: before.filter((item) => !after.includes(item)),
          whole: null,
        });
      }
    } else if (SCHEDULE_FIELDS.has(field)) {
      rows.push({ kind: "text", label, text: `${scheduleText(change.before, format)} → ${scheduleText(change.after, format)}` });
    } else {
      const after = valueText(field, change.after[field], format);
      const before = change.before[field];
      rows.push({ kind: "text", label, text: isEmpty(before) ? after : `${valueText(field, before, format)} → ${after}` });
    }
  }
  return rows;
}
