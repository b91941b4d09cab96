import { isObject } from "./read";

export type ToolScope =
  | { mode: "unavailable" }
  | { mode: "none" }
  | { mode: "all" }
  | { mode: "selected"; names: string[] };

interface ScopeSource {
  /** `undefined` when the agent carries no `toolScope` key. */
  toolScope: unknown;
  toolAllowlist: readonly string[];
  minimumExecutorContract: number;
}

function readSelectedNames(names: unknown): string[] | null {
  if (!Array.isArray(names) || names.length === 0) return null;
  if (!names.every((name) => typeof name === "string" && name !== "")) return null;
  return new Set(names).size === names.length ? (names as string[]) : null;
}

/** What the agent may call. Anything not exactly one of the known shapes is unavailable, never widened. */
export function effectiveToolScope(source: ScopeSource): ToolScope {
  const scope = source.toolScope;
  if (scope === undefined) {
    if (source.minimumExecutorContract >= 1) return { mode: "unavailable" };
    return source.toolAllowlist.length === 0 ? { mode: "all" } : { mode: "selected", names: [...source.toolAllowlist] };
  }
  if (!isObject(scope)) return { mode: "unavailable" };
  const keys = Object.keys(scope).sort();
  if (keys.length === 1 && keys[0] === "mode" && (scope["mode"] === "none" || scope["mode"] === "all")) {
    return { mode: scope["mode"] };
  }
  if (keys.length === 2 && keys[0] === "mode" && keys[1] === "names" && scope["mode"] === "selected") {
    const names = readSelectedNames(scope["names"]);
    if (names) return { mode: "selected", names };
  }
  return { mode: "unavailable" };
}

/** Pre-authorised tools only count while the agent may call them at all. */
export function countedUnattendedTools(unattendedTools: readonly string[], toolAllowlist: readonly string[]): string[] {
  const allowed = new Set(toolAllowlist);
  return unattendedTools.filter((name) => allowed.has(name));
}
