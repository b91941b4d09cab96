import { DEFAULT_MAX_LENGTH, type SchemaField } from "./schemaFields";

const REFERENCE_FORMATS = new Set(["person", "channel", "record-reference"]);

function isCalendarDate(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

type Converted = { ok: true; value: string | number | boolean | undefined } | { ok: false };

/** One typed text converted to its property's type; `undefined` stands for "not given". */
export function convertInput(field: SchemaField, text: string): Converted {
  if (text === "") return field.required ? { ok: false } : { ok: true, value: undefined };
  let value: string | number | boolean;
  if (field.type === "number") {
    value = Number(text);
    if (text.trim() === "" || !Number.isFinite(value)) return { ok: false };
  } else if (field.type === "boolean") {
    if (text !== "true" && text !== "false") return { ok: false };
    value = text === "true";
  } else {
    if (text.length > (field.maxLength ?? DEFAULT_MAX_LENGTH)) return { ok: false };
    if (field.format === "date" && !isCalendarDate(text)) return { ok: false };
    if (field.format !== undefined && REFERENCE_FORMATS.has(field.format) && text.length > 256) return { ok: false };
    value = text;
  }
  if (field.enum !== undefined && !field.enum.includes(value)) return { ok: false };
  return { ok: true, value };
}

/**
 * Every typed value converted, in a null-prototype object so a schema-named key can never reach
 * Object.prototype; null when any one fails.
 */
export function convertInputs(fields: readonly SchemaField[], texts: Readonly<Record<string, string>>): Record<string, unknown> | null {
  const values: Record<string, unknown> = Object.create(null);
  for (const field of fields) {
    const text = Object.prototype.hasOwnProperty.call(texts, field.name) ? texts[field.name] ?? "" : "";
    const converted = convertInput(field, text);
    if (!converted.ok) return null;
    if (converted.value !== undefined) values[field.name] = converted.value;
  }
  return values;
}

/**
 * Whether stored values fill a schema well enough to enable a schedule: at most 32 KiB as JSON,
 * an empty schema with no values, every required property present, nothing undeclared, and each
 * value of its property's type passing the conversion rules.
 */
export function inputsComplete(fields: readonly SchemaField[] | null, values: Record<string, unknown>): boolean {
  if (fields === null || JSON.stringify(values).length > 32 * 1024) return false;
  const names = new Set(fields.map((field) => field.name));
  if (Object.keys(values).some((name) => !names.has(name))) return false;
  return fields.every((field) => {
    const value = Object.prototype.hasOwnProperty.call(values, field.name) ? values[field.name] : undefined;
    if (value === undefined) return !field.required;
    if (typeof value !== field.type) return false;
    if (typeof value === "string" && value === "" && field.format !== undefined) return false;
    const converted = convertInput(field, String(value));
    return converted.ok && converted.value === value;
  });
}
