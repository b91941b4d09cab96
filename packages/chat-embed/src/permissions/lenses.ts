import type { Capability, Effect, Tool } from "./types";

export type Lens = "all" | "read" | "write" | "unclassified" | "irreversible";

export const LENS_LABELS: Readonly<Record<Lens, string>> = {
  all: "All tools",
  read: "Reads",
  write: "Writes",
  unclassified: "Unclassified",
  irreversible: "Irreversible",
};

/** "Irreversible" is offered only when the gateway reports irreversibility at all. */
export function availableLenses(reportsIrreversible: boolean): Lens[] {
  const lenses: Lens[] = ["all", "read", "write", "unclassified"];
  return reportsIrreversible ? [...lenses, "irreversible"] : lenses;
}

/** The capability a connector rule chosen in this lens covers; irreversible tools are writes. */
export function lensCapability(lens: Lens): Capability {
  return lens === "irreversible" ? "write" : lens;
}

export function inLens(tool: Tool, lens: Lens): boolean {
  if (lens === "all") return true;
  if (lens === "irreversible") return tool.tier === "write" && tool.irreversible;
  return tool.tier === lens;
}

const NOUNS: Readonly<Record<Lens, readonly [string, string]>> = {
  all: ["tool", "tools"],
  read: ["read", "reads"],
  write: ["write", "writes"],
  unclassified: ["unclassified tool", "unclassified"],
  irreversible: ["irreversible tool", "irreversible"],
};

export function lensNoun(lens: Lens, count: number): string {
  return NOUNS[lens][count === 1 ? 0 : 1];
}

export function lensExplanation(lens: Lens, tools: readonly Tool[], reportsIrreversible: boolean): string {
  const unclassified = tools.filter((tool) => tool.tier === "unclassified").length;
  const writes = tools.filter((tool) => inLens(tool, "write")).length;
  const irreversible = tools.filter((tool) => inLens(tool, "irreversible")).length;
  const notIncluded =
    unclassified === 1
      ? "The 1 unclassified tool carries no declaration and is not included."
      : `The ${unclassified} unclassified tools carry no declaration and are not included.`;
  switch (lens) {
    case "read":
      return (
        "Declared read-only by the system that owns them. " +
        (unclassified === 1
          ? "The 1 unclassified tool is not a read, and nothing set here touches them."
          : `The ${unclassified} unclassified tools are not reads, and nothing set here touches them.`)
      );
    case "write":
      return reportsIrreversible
        ? `Declared as changing something. ${irreversible} of these are irreversible and always ask regardless of what you set. ${notIncluded}`
        : `Declared as changing something. This API build does not report which of these are irreversible, so some will still pause for your OK whatever you set here. ${notIncluded}`;
    case "unclassified":
      return "Not a data-quality problem. Tools reached through a federated connector have their self-declared safety hints stripped on purpose, so an outside service cannot mark its own tool safe and skip the prompt. These stay unclassified permanently, and the count grows as more systems are connected.";
    case "irreversible":
      return `A facet of writes, not a fourth bucket — these ${irreversible} are counted in the ${writes} writes above. Ask is the floor: a connector rule cannot lift it, and an individual allow lapses after 30 days.`;
    case "all":
      return "Reads, writes and unclassified together. A connector rule set here covers everything that system exposes, including capabilities it has not exposed yet.";
  }
}

export interface BulkAction {
  label: string;
  effect: Effect;
  toolNames: string[];
}

/** Irreversible tools are left out: they ask whatever is set on them in bulk. */
export function bulkAction(lens: Lens, tools: readonly Tool[]): BulkAction | null {
  if (lens !== "read" && lens !== "write" && lens !== "unclassified") return null;
  const toolNames = tools.filter((tool) => tool.tier === lens && !tool.irreversible).map((tool) => tool.name);
  if (toolNames.length === 0) return null;
  const count = toolNames.length;
  if (lens === "write") return { label: `Deny all ${count} writes`, effect: "deny", toolNames };
  if (lens === "read") return { label: `Ask before all ${count} reads`, effect: "ask", toolNames };
  return { label: `Ask before all ${count} unclassified tools`, effect: "ask", toolNames };
}

/** Shown when the lens holds none of the catalog's tools. */
export function emptyLensText(lens: Lens, total: number): string {
  const here = total === 1 ? "1 tool is here" : `${total} tools are here`;
  return `The catalog loaded — ${here}, none of them ${lensNoun(lens, 2)}. Switch the lens above to see the rest.`;
}
