import { isObject, own } from "../client/readers";

export const DEFAULT_MAX_LENGTH = 3000;
const PROPERTY_NAME = /^[A-Za-z][A-Za-z0-9_]{0,63}$/;
const RESERVED_NAMES = new Set(["__proto__", "constructor", "prototype"]);
const FORMATS = new Set(["date", "person", "channel", "record-reference"]);

export type FieldType = "string" | "number" | "boolean";

/** One property of an input or output schema, as bindings and values are checked against it. */
export interface SchemaField {
  name: string;
  type: FieldType;
  maxLength?: number;
  format?: string;
  enum?: readonly (string | number | boolean)[];
  description?: string;
  required: boolean;
}

export function isPropertyName(name: string): boolean {
  return PROPERTY_NAME.test(name) && !RESERVED_NAMES.has(name);
}

function hasType(value: unknown, type: FieldType): boolean {
  return typeof value === type && (type !== "number" || Number.isFinite(value));
}

function readField(name: string, property: unknown, required: boolean): SchemaField | null {
  if (!isObject(property)) return null;
  const type = own(property, "type");
  if (type !== "string" && type !== "number" && type !== "boolean") return null;
  const field: SchemaField = { name, type, required };
  for (const key of Object.keys(property)) {
    const value = own(property, key);
    if (key === "type") continue;
    if (key === "description") {
      if (typeof value !== "string" || value.length > 200) return null;
      field.description = value;
    } else if (key === "maxLength") {
      if (type !== "string" || typeof value !== "number" || !Number.isInteger(value) || value < 1 || value > DEFAULT_MAX_LENGTH) {
        return null;
      }
      field.maxLength = value;
    } else if (key === "format") {
      if (type !== "string" || typeof value !== "string" || !FORMATS.has(value)) return null;
      field.format = value;
    } else if (key === "enum") {
      if (!Array.isArray(value) || value.length < 1 || value.length > 100) return null;
      if (!value.every((choice) => hasType(choice, type))) return null;
      field.enum = value as (string | number | boolean)[];
    } else {
      return null;
    }
  }
  return field;
}

/**
 * The properties of a flat object schema in their stored order ({} and null have none), or null
 * when it is anything else: too many properties, a reserved or malformed name, a nested or unknown
 * type, an unknown key, or a required name that is not a property.
 */
export function readSchemaFields(schema: unknown, maxProperties: number): SchemaField[] | null {
  if (schema === null || (isObject(schema) && Object.keys(schema).length === 0)) return [];
  if (!isObject(schema)) return null;
  const allowed = new Set(["type", "properties", "required", "additionalProperties", "description"]);
  if (!Object.keys(schema).every((key) => allowed.has(key))) return null;
  if (own(schema, "type") !== "object" || own(schema, "additionalProperties") !== false) return null;
  const properties = own(schema, "properties") ?? {};
  const required = own(schema, "required") ?? [];
  if (!isObject(properties) || !Array.isArray(required)) return null;
  const names = Object.keys(properties);
  if (names.length > maxProperties) return null;
  if (!required.every((name) => typeof name === "string" && names.includes(name))) return null;
  const fields: SchemaField[] = [];
  for (const name of names) {
    const field = isPropertyName(name) ? readField(name, own(properties, name), required.includes(name)) : null;
    if (!field) return null;
    fields.push(field);
  }
  return fields;
}
