import type { AppManifest } from "../client/appSummary";
import { EDITORS_DATA_CAPABILITY, MODEL_CAPABILITY } from "./capabilities";

export interface MissingCapabilities {
  tools: string[];
  model: boolean;
  editorsData: boolean;
}

export type AccessDecision =
  | { kind: "none" }
  | { kind: "granted" | "needed"; grantedTools: string[]; modelGranted: boolean; missing: MissingCapabilities };

/** What the caller's grants leave open of what the app asks for; grants the manifest never named count for nothing. */
export function decideAccess(manifest: AppManifest | null, grants: readonly string[]): AccessDecision {
  if (!manifest || (manifest.tools.length === 0 && !manifest.llm)) return { kind: "none" };
  const held = new Set(grants);
  const grantedTools = manifest.tools.filter((tool) => held.has(tool));
  const modelGranted = manifest.llm && held.has(MODEL_CAPABILITY);
  const missing = {
    tools: manifest.tools.filter((tool) => !held.has(tool)),
    model: manifest.llm && !modelGranted,
    editorsData: manifest.dataAdmins === "editors" && !held.has(EDITORS_DATA_CAPABILITY),
  };
  const nothingMissing = missing.tools.length === 0 && !missing.model && !missing.editorsData;
  return { kind: nothingMissing ? "granted" : "needed", grantedTools, modelGranted, missing };
}

/** The consent sheet's items: missing tools, then the model, then editors' access to saved data. */
export function consentItems(missing: MissingCapabilities): string[] {
  return [
    ...missing.tools,
    ...(missing.model ? [MODEL_CAPABILITY] : []),
    ...(missing.editorsData ? [EDITORS_DATA_CAPABILITY] : []),
  ];
}
