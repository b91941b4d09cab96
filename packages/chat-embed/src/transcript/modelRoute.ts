import type { UIMessage } from "ai";
import { lastIndexWhere } from "../protocol/lastIndexWhere";
import { isModelDataPart } from "./toolParts";

export interface ModelRoute {
  label: string;
  fellBack: boolean;
}

interface RouteStep {
  group: string;
  route: string;
  deployment: string | null;
}

function isRouteStep(value: unknown): value is RouteStep {
  if (typeof value !== "object" || value === null) return false;
  const step = value as Record<string, unknown>;
  return (
    typeof step["group"] === "string" &&
    typeof step["route"] === "string" &&
    (typeof step["deployment"] === "string" || step["deployment"] === null)
  );
}

function displayName(name: string): string {
  const short = name.slice(name.lastIndexOf("/") + 1);
  return short === "auto-beta" || short === "free" ? "auto-routed" : short;
}

/** Which models served the message: a step that fell back names its group, else its deployment. */
export function modelRoute(message: UIMessage): ModelRoute | null {
  const modelPart = message.parts[lastIndexWhere(message.parts, isModelDataPart)] as { data?: unknown } | undefined;
  const data = modelPart?.data;
  const steps: unknown = typeof data === "object" && data !== null ? (data as { steps?: unknown }).steps : undefined;
  if (!Array.isArray(steps)) return null;
  const names: string[] = [];
  let fellBack = false;
  for (const step of steps.filter(isRouteStep)) {
    const stepFellBack = step.group !== step.route;
    fellBack ||= stepFellBack;
    const name = stepFellBack ? step.group : step.deployment;
    if (name === null) continue;
    const shown = displayName(name);
    if (shown !== "" && !names.includes(shown)) names.push(shown);
  }
  if (names.length === 0) return null;
  return { label: names.join(" → ") + (fellBack ? " (fallback)" : ""), fellBack };
}
