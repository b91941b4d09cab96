import { countedNoun } from "./countedNoun";

export interface ActionSummary {
  action: string;
  /** "" when there is nothing more to say. */
  detail: string;
  /** "" when the call carries no caution. */
  caution: string;
  pairs: Array<[string, string]>;
}

type Args = Record<string, unknown>;

const MAX_PAIRS = 3;
const MAX_PAIR_VALUE = 48;
const SHOWN_PATHS = 3;

/** Models often send nested values as JSON text; read them as the values they stand for. */
export function parseArgumentValues(args: Args): Args {
  const parsed: Args = {};
  for (const [key, value] of Object.entries(args)) {
    parsed[key] = typeof value === "string" && /^[[{]|^(true|false)$/.test(value) ? parseOr(value) : value;
  }
  return parsed;
}

function parseOr(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

const pathOf = (entry: unknown): string =>
  typeof entry === "string"
    ? entry
    : typeof entry === "object" && entry !== null && typeof (entry as { path?: unknown }).path === "string"
      ? (entry as { path: string }).path
      : "";

const distinctPaths = (entries: readonly unknown[]): string[] => [
  ...new Set(entries.map(pathOf).filter((path) => path !== "")),
];

/** The first three distinct paths, then " +<k> more". */
export function pathList(paths: readonly string[]): string {
  const shown = paths.slice(0, SHOWN_PATHS).join(", ");
  return paths.length > SHOWN_PATHS ? `${shown} +${paths.length - SHOWN_PATHS} more` : shown;
}

const withPaths = (text: string, paths: readonly string[]): string =>
  paths.length > 0 ? `${text} · ${pathList(paths)}` : text;

function appPairs(args: Args): Array<[string, string]> {
  if (typeof args["name"] === "string" && args["name"] !== "") return [["name", args["name"]]];
  const appId = args["app_id"];
  if (typeof appId === "string" && appId !== "") {
    return [["app", appId.length > 8 ? appId.slice(0, 8) + "…" : appId]];
  }
  return [];
}

type AppSummary = Omit<ActionSummary, "pairs">;

function publishArtifact(args: Args): AppSummary {
  const cautions: string[] = [];
  const removedTools = list(args["acknowledge_removed_tools"]).filter((name): name is string => typeof name === "string");
  if (removedTools.length > 0) {
    cautions.push(`Removes ${countedNoun(removedTools.length, "capability", "capabilities")} · ${removedTools.join(", ")}`);
  }
  const deleted = distinctPaths(list(args["delete_paths"]));
  if (deleted.length > 0) cautions.push(withPaths(`Deletes ${countedNoun(deleted.length, "file", "files")}`, deleted));
  const caution = cautions.join(" · ");
  const hasApp = typeof args["app_id"] === "string" && args["app_id"] !== "";
  if (Array.isArray(args["files"])) {
    const files = args["files"];
    const count = countedNoun(files.length, "file", "files");
    return {
      action: hasApp ? "Publish app version" : "Create app",
      detail: withPaths(hasApp ? `Replaces all ${count}` : count, distinctPaths(files)),
      caution,
    };
  }
  if (Array.isArray(args["patch_files"])) {
    const files = args["patch_files"];
    return {
      action: "Publish app version",
      detail: withPaths(`Updates ${countedNoun(files.length, "file", "files")}`, distinctPaths(files)),
      caution,
    };
  }
  if (args["from_draft"] === true) return { action: "Publish app version", detail: "Publishes the current draft", caution };
  if (typeof args["from_template"] === "string" && args["from_template"] !== "") {
    return { action: "Create app", detail: `Clones template ${args["from_template"].slice(0, 8)}…`, caution };
  }
  return { action: actionFromToolName("apps_publish_artifact"), detail: "", caution };
}

function editDraft(args: Args): AppSummary {
  if (Array.isArray(args["edits"])) {
    const edits = args["edits"];
    const paths = distinctPaths(edits);
    const count = countedNoun(edits.length, "edit", "edits");
    const deleted = distinctPaths(
      edits.filter((edit) => typeof edit === "object" && edit !== null && (edit as { delete?: unknown }).delete === true),
    );
    return {
      action: "Edit app draft",
      detail: paths.length > 0 ? `${count} to ${pathList(paths)}` : count,
      caution: deleted.length > 0 ? withPaths(`Deletes ${countedNoun(deleted.length, "file", "files")}`, deleted) : "",
    };
  }
  if (args["discard"] === true) {
    return {
      action: "Discard app draft",
      detail: "Drops back to the published version",
      caution: "Unpublished draft changes are lost",
    };
  }
  const revision = args["revert_to_revision"];
  if (typeof revision === "number" && Number.isFinite(revision)) {
    return { action: "Revert app draft", detail: `Reverts the draft to revision ${revision}`, caution: "" };
  }
  return { action: actionFromToolName("apps_edit_draft"), detail: "", caution: "" };
}

function share(args: Args): AppSummary {
  const details: string[] = [];
  const cautions: string[] = [];
  const visibility = args["visibility"];
  if (typeof visibility === "string" && visibility !== "") {
    details.push(`Visibility → ${visibility}`);
    if (visibility === "org") cautions.push("Everyone in the organization will be able to open this app");
  }
  if (typeof args["listed"] === "boolean") {
    details.push(args["listed"] ? "Listed in the catalog" : "Hidden from the catalog");
  }
  if (typeof args["default_pinned"] === "boolean") {
    details.push(args["default_pinned"] ? "Pinned for everyone by default" : "No longer pinned by default");
    if (args["default_pinned"]) cautions.push("It appears on everyone's Home");
  }
  const added = list(args["add"]);
  if (added.length > 0) details.push(`Adds ${countedNoun(added.length, "person", "people")}`);
  const removed = list(args["remove"]);
  if (removed.length > 0) details.push(`Removes ${countedNoun(removed.length, "person", "people")}`);
  return { action: "Change app sharing", detail: details.join(" · "), caution: cautions.join(" · ") };
}

/** "jira_create_issue" reads "Create issue": the connector prefix dropped, words spaced. */
export function actionFromToolName(toolName: string): string {
  const segments = toolName.split(/[._]/).filter((segment) => segment !== "");
  const words = (segments.length > 1 ? segments.slice(1) : segments).join(" ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

function genericPairs(args: Args, previewKey: string | null): Array<[string, string]> {
  const pairs: Array<[string, string]> = [];
  for (const [key, value] of Object.entries(args)) {
    if (pairs.length === MAX_PAIRS) break;
    if (key === previewKey) continue;
    const shown =
      (typeof value === "string" && value !== "" && value.length <= MAX_PAIR_VALUE) ||
      (typeof value === "number" && Number.isFinite(value)) ||
      typeof value === "boolean";
    if (shown) pairs.push([key, String(value)]);
  }
  return pairs;
}

const APP_TOOLS: Record<string, (args: Args) => AppSummary> = {
  apps_publish_artifact: publishArtifact,
  apps_edit_draft: editDraft,
  apps_share: share,
};

/** The card's heading line. `args` are already parsed (`parseArgumentValues`). */
export function actionSummary(toolName: string, args: Args, previewKey: string | null): ActionSummary {
  const appSummary = Object.hasOwn(APP_TOOLS, toolName) ? APP_TOOLS[toolName]?.(args) : undefined;
  if (appSummary) return { ...appSummary, pairs: appPairs(args) };
  return { action: actionFromToolName(toolName), detail: "", caution: "", pairs: genericPairs(args, previewKey) };
}
