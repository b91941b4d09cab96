import { isObject } from "./read";

export type StringFormat = "date" | "person" | "channel" | "record-reference";
const FORMATS: readonly string[] = ["date", "person", "channel", "record-reference"];

export type SchemaProperty =
  | { type: "string"; enum?: string[]; maxLength?: number; format?: StringFormat; description?: string }
  | { type: "number"; enum?: number[]; description?: string }
  | { type: "boolean"; enum?: boolean[]; description?: string };

export interface ReadableSchema {
  /** Keyed by property names from stored data: a Map, so "__proto__" is just a name. */
  properties: Map<string, SchemaProperty>;
  required: Set<string>;
  additionalProperties: false;
}

export type PropertyKind = "number" | "boolean" | "choice" | StringFormat | "text";

export const DEFAULT_MAX_LENGTH = 3000;
export const FORMAT_MAX_LENGTH = 256;

const KEYS_BY_TYPE: Readonly<Record<string, readonly string[]>> = {
  string: ["type", "enum", "maxLength", "format", "description"],
  number: ["type", "enum", "description"],
  boolean: ["type", "enum", "description"],
};

function readEnum<T>(value: unknown, isMember: (item: unknown) => item is T): T[] | null {
  return Array.isArray(value) && value.length > 0 && value.every(isMember) ? value : null;
}

const isString = (item: unknown): item is string => typeof item === "string";
const isFiniteNumber = (item: unknown): item is number => typeof item === "number" && Number.isFinite(item);
const isBoolean = (item: unknown): item is boolean => typeof item === "boolean";

function readProperty(value: unknown): SchemaProperty | null {
  if (!isObject(value) || typeof value["type"] !== "string" || !Object.hasOwn(KEYS_BY_TYPE, value["type"])) return null;
  const allowed = KEYS_BY_TYPE[value["type"]] as readonly string[];
  if (!Object.keys(value).every((key) => allowed.includes(key))) return null;
  const description = value["description"];
  if (description !== undefined && (typeof description !== "string" || description === "")) return null;
  const described = description === undefined ? {} : { description };
  const rawEnum = value["enum"];
  if (value["type"] === "string") {
    const choices = rawEnum === undefined ? undefined : readEnum(rawEnum, isString);
    const maxLength = value["maxLength"];
    const format = value["format"];
    if (choices === null) return null;
    if (maxLength !== undefined && !Number.isInteger(maxLength)) return null;
    if (format !== undefined && !(typeof format === "string" && FORMATS.includes(format))) return null;
    return {
      type: "string",
      ...(choices ? { enum: choices } : {}),
      ...(maxLength !== undefined ? { maxLength: maxLength as number } : {}),
      ...(format !== undefined ? { format: format as StringFormat } : {}),
      ...described,
    };
  }
  if (value["type"] === "number") {
    const choices = rawEnum === undefined ? undefined : readEnum(rawEnum, isFiniteNumber);
    if (choices === null) return null;
    return { type: "number", ...(choices ? { enum: choices } : {}), ...described };
  }
  const choices = rawEnum === undefined ? undefined : readEnum(rawEnum, isBoolean);
  if (choices === null) return null;
  return { type: "boolean", ...(choices ? { enum: choices } : {}), ...described };
}

/** The restricted schema a form can be built from, or null when any property is outside it. */
export function readInputSchema(value: unknown): ReadableSchema | null {
  if (!isObject(value) || !isObject(value["properties"])) return null;
  const properties = new Map<string, SchemaProperty>();
  for (const [name, raw] of Object.entries(value["properties"])) {
    const property = readProperty(raw);
    if (!property) return null;
    properties.set(name, property);
  }
  const listed = Array.isArray(value["required"]) ? value["required"] : [];
  const required = new Set(listed.filter((name): name is string => typeof name === "string" && properties.has(name)));
  return { properties, required, additionalProperties: false };
}

export function propertyKind(property: SchemaProperty): PropertyKind {
  if (property.enum) return "choice";
  if (property.type === "number" || property.type === "boolean") return property.type;
  return property.format ?? "text";
}

/** What the form holds per property: the checkbox state for a plain boolean, else the typed text. */
export type FormValue = string | boolean;
export type FormValues = Map<string, FormValue>;
export type FieldErrors = Map<string, string>;

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A day that exists: 2024-02-29 does, 2023-02-29 and 2024-04-31 do not. */
export function isCalendarDate(text: string): boolean {
  const match = DATE.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

const isPlainBoolean = (property: SchemaProperty): boolean => property.type === "boolean" && !property.enum;

function checkValue(property: SchemaProperty, text: string): { value: unknown } | { error: string } {
  if (property.type === "number") {
    const number = text.trim() === "" ? NaN : Number(text);
    if (!Number.isFinite(number)) return { error: "Enter a number." };
    if (property.enum && !property.enum.includes(number)) return { error: "Pick one of the choices." };
    return { value: number };
  }
  if (property.type === "boolean") {
    if (text !== "true" && text !== "false") return { error: "Pick one of the choices." };
    const value = text === "true";
    if (property.enum && !property.enum.includes(value)) return { error: "Pick one of the choices." };
    return { value };
  }
  const maxLength = property.maxLength ?? DEFAULT_MAX_LENGTH;
  if (text.length > maxLength) return { error: `Up to ${maxLength} characters.` };
  if (property.enum && !property.enum.includes(text)) return { error: "Pick one of the choices." };
  if (property.format === "date" && !isCalendarDate(text)) return { error: "Enter a real date as YYYY-MM-DD." };
  if (property.format !== undefined && property.format !== "date" && text.length > FORMAT_MAX_LENGTH) {
    return { error: `Up to ${FORMAT_MAX_LENGTH} characters.` };
  }
  return { value: text };
}

export type Validation =
  | { ok: true; inputs: Record<string, unknown> }
  | { ok: false; errors: FieldErrors };

/**
 * The form's values checked against the schema. The inputs object has no prototype, so a property
 * named "__proto__" is sent as data and never reaches Object.prototype.
 */
export function validateInputs(schema: ReadableSchema, values: FormValues): Validation {
  const inputs: Record<string, unknown> = Object.create(null);
  const errors: FieldErrors = new Map();
  for (const [name, property] of schema.properties) {
    const raw = values.get(name);
    if (isPlainBoolean(property)) {
      inputs[name] = raw === true;
      continue;
    }
    const text = typeof raw === "string" ? raw : "";
    if (text.trim() === "") {
      if (schema.required.has(name)) errors.set(name, "This is required.");
      continue;
    }
    const checked = checkValue(property, text);
    if ("error" in checked) errors.set(name, checked.error);
    else inputs[name] = checked.value;
  }
  return errors.size === 0 ? { ok: true, inputs } : { ok: false, errors };
}

const GATEWAY_FIELD_MESSAGES: Readonly<Record<string, string>> = {
  required: "This is required.",
  "wrong type": "This is the wrong kind of value.",
  "too long": "This is too long.",
  "not one of the allowed values": "Pick one of the choices.",
  "bad format": "This is not in the right format.",
  "invalid value": "This value is not accepted.",
};

/** The gateway's refusals per field, kept only for properties the form shows. */
export function gatewayFieldErrors(schema: ReadableSchema, fields: unknown): FieldErrors {
  const errors: FieldErrors = new Map();
  if (!Array.isArray(fields)) return errors;
  for (const field of fields) {
    if (!isObject(field) || typeof field["field"] !== "string" || typeof field["message"] !== "string") continue;
    if (!schema.properties.has(field["field"])) continue;
    const message = field["message"];
    errors.set(field["field"], Object.hasOwn(GATEWAY_FIELD_MESSAGES, message) ? (GATEWAY_FIELD_MESSAGES[message] as string) : message);
  }
  return errors;
}
