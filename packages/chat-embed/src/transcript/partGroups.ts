import { isModelDataPart, isSourcePart, isToolPart, isWidgetToolPart, type MessagePart } from "./toolParts";

export interface IndexedPart {
  part: MessagePart;
  index: number;
}

export type PartGroup =
  | { kind: "run"; key: string; parts: IndexedPart[] }
  | { kind: "single"; key: string; part: MessagePart; index: number };

/** Step markers only separate model steps; they render nothing and do not split a run. */
const isSkipped = (part: MessagePart): boolean => isModelDataPart(part) || part.type === "step-start";

const joinsRun = (part: MessagePart): boolean =>
  part.type === "reasoning" || (isToolPart(part) && !isWidgetToolPart(part));

/** Reasoning and ordinary tool calls fold into runs; everything else stands alone and ends the run. */
export function groupParts(parts: readonly MessagePart[]): PartGroup[] {
  const groups: PartGroup[] = [];
  let run: IndexedPart[] | null = null;
  parts.forEach((part, index) => {
    if (isSkipped(part)) return;
    if (joinsRun(part)) {
      if (!run) {
        run = [];
        groups.push({ kind: "run", key: `run-${index}`, parts: run });
      }
      run.push({ part, index });
      return;
    }
    run = null;
    groups.push({ kind: "single", key: `part-${index}`, part, index });
  });
  return groups;
}

/** The index of the message's last meaningful part: trailing model data, sources and step markers aside. */
export function lastContentIndex(parts: readonly MessagePart[]): number {
  for (let index = parts.length - 1; index >= 0; index--) {
    const part = parts[index] as MessagePart;
    if (!isModelDataPart(part) && !isSourcePart(part) && part.type !== "step-start") return index;
  }
  return -1;
}
