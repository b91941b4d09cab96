import type { ToolRow } from "../types";

/** A row of the "atlassian" connector unless told otherwise. */
export function row(name: string, fields: Partial<ToolRow> = {}): ToolRow {
  return {
    name,
    title: name,
    description: null,
    tier: "read",
    destructive: false,
    irreversible: false,
    connector: "atlassian",
    setting: null,
    expiresAt: null,
    ...fields,
  };
}

