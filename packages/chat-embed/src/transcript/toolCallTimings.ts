import { useEffect, useReducer } from "react";
import type { ToolCallFact } from "./toolCallFacts";

// Kept for the page's life, so a call's duration survives its card being unmounted and remounted.
const startedAt = new Map<string, number>();
const durations = new Map<string, number>();

/** How long a call ran, in ms, once it completed after being seen running in this page. */
export function useToolCallDuration(toolCallId: string, fact: ToolCallFact): number | undefined {
  const [, recorded] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    if (durations.has(toolCallId)) return;
    if (fact === "running") {
      if (!startedAt.has(toolCallId)) startedAt.set(toolCallId, Date.now());
    } else if (fact === "waiting") {
      // Time spent waiting for the user is not the tool's.
      startedAt.delete(toolCallId);
    } else if (fact === "complete") {
      const start = startedAt.get(toolCallId);
      if (start === undefined) return;
      startedAt.delete(toolCallId);
      durations.set(toolCallId, Date.now() - start);
      recorded();
    }
  }, [toolCallId, fact]);
  return durations.get(toolCallId);
}
