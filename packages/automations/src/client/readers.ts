import type { FlowIssue } from "./errors";

export type JsonObject = Record<string, unknown>;

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const HASH_PATTERN = /^[0-9a-f]{64}$/;

export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID_PATTERN.test(value);
}

export function isBehaviorHash(value: unknown): value is string {
  return typeof value === "string" && HASH_PATTERN.test(value);
}

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** An own property only: a key such as "__proto__" or "constructor" never reaches the prototype. */
export function own(object: JsonObject, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(object, key) ? object[key] : undefined;
}

export function isPositiveInteger(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 1;
}

function textWithin(value: unknown, min: number, max: number): value is string {
  return typeof value === "string" && value.length >= min && value.length <= max;
}

/** 1 to 128 well-formed issues, or null when anything about them is off. */
export function readIssues(value: unknown): FlowIssue[] | null {
  if (!Array.isArray(value) || value.length < 1 || value.length > 128) return null;
  const issues: FlowIssue[] = [];
  for (const item of value) {
    if (!isObject(item)) return null;
    const code = own(item, "code");
    const field = own(item, "field");
    const message = own(item, "message");
    const nodeId = own(item, "nodeId");
    if (!textWithin(code, 1, 80) || !textWithin(field, 0, 256) || !textWithin(message, 1, 1000)) return null;
    if (message.trim() === "") return null;
    if (nodeId !== undefined && !textWithin(nodeId, 1, 120)) return null;
    issues.push(nodeId === undefined ? { code, field, message } : { code, field, message, nodeId });
  }
  return issues;
}
