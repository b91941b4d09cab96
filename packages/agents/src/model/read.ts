// Defensive readers for gateway JSON: front end and gateway ship separately, so a field of the wrong
// type reads as its neutral value instead of failing the screen.

export type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID_PATTERN.test(value);
}

export const stringOr = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);

export const stringOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

export const numberOr = (value: unknown, fallback: number): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;

export const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

export const stringsOf = (value: unknown): string[] =>
  listOf(value).filter((item): item is string => typeof item === "string");

export const member = (body: unknown, name: string): unknown => (isObject(body) ? body[name] : undefined);
