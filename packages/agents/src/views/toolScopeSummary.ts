import type { ToolScope } from "../model/toolScope";
import { providersOf, type Provider } from "../model/tools";

export const MAX_ROW_PROVIDERS = 3;

export interface ScopeSummary {
  /** Shown instead of marks; null when the row shows provider marks. */
  text: string | null;
  providers: Provider[];
  /** Providers beyond the marks shown ("+N"). */
  more: number;
  /** The accessible-label clause. */
  spoken: string;
}

export function scopeSummary(scope: ToolScope): ScopeSummary {
  switch (scope.mode) {
    case "unavailable":
      return { text: "Tool scope unavailable", providers: [], more: 0, spoken: ", tool scope unavailable" };
    case "none":
      return { text: "No tools", providers: [], more: 0, spoken: ", no tools" };
    case "all":
      return { text: "All tools", providers: [], more: 0, spoken: ", unrestricted: can use every tool" };
    case "selected": {
      const providers = providersOf(scope.names);
      const spoken = providers.length > 0 ? `, connects to ${providers.map((p) => p.label).join(", ")}` : "";
      return { text: null, providers: providers.slice(0, MAX_ROW_PROVIDERS), more: Math.max(0, providers.length - MAX_ROW_PROVIDERS), spoken };
    }
  }
}
