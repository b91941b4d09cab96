import { isUuid } from "../model/read";

export type AgentsView =
  | { kind: "gallery" }
  | { kind: "catalog"; catalog: "company" | "shared" }
  | { kind: "inbox" }
  | { kind: "watches" }
  | { kind: "new"; template: string | null; blankForm: boolean }
  | { kind: "editor"; agentId: string; tab: "settings" | "runs"; runId: string | null }
  | { kind: "home"; agentId: string; share: boolean; section: "sources" | "memory" | null }
  /** An address naming something that cannot be an agent id: shown as missing, nothing is fetched. */
  | { kind: "missing" };

export interface AgentsRoute {
  view: AgentsView;
  /** Opens the quick create dialog on first load. */
  create: boolean;
}

/** Reads an `/agents…` address. Unknown `tab` and `section` values are ignored, not refused. */
export function parseAgentsRoute(pathname: string, search: string): AgentsRoute {
  const query = new URLSearchParams(search);
  const create = query.get("create") === "1";
  const path = pathname.replace(/\/+$/, "");
  const rest = path === "/agents" ? "" : path.startsWith("/agents/") ? path.slice("/agents/".length) : null;
  return { view: viewOf(rest, query), create };
}

function viewOf(rest: string | null, query: URLSearchParams): AgentsView {
  if (rest === null || rest === "") {
    const catalog = query.get("catalog");
    if (catalog === "company" || catalog === "shared") return { kind: "catalog", catalog };
    return { kind: "gallery" };
  }
  if (rest === "inbox") return { kind: "inbox" };
  if (rest === "watches") return { kind: "watches" };
  if (rest === "new") return { kind: "new", template: query.get("template"), blankForm: query.get("form") === "1" };
  if (!isUuid(rest)) return { kind: "missing" };
  const tab = query.get("tab");
  if (tab === "settings" || tab === "runs") {
    return { kind: "editor", agentId: rest, tab, runId: tab === "runs" ? query.get("run") : null };
  }
  const section = query.get("section");
  return {
    kind: "home",
    agentId: rest,
    share: query.get("share") === "1",
    section: section === "sources" || section === "memory" ? section : null,
  };
}

export const galleryHref = "/agents";
export const catalogHref = (catalog: "company" | "shared") => `/agents?catalog=${catalog}`;
export const agentHomeHref = (agentId: string) => `/agents/${encodeURIComponent(agentId)}`;
export const editorHref = (agentId: string, tab: "settings" | "runs") =>
  `/agents/${encodeURIComponent(agentId)}?tab=${tab}`;

/** The titlebar text for a view; `agentName` is the loaded agent's display name, if any. */
export function viewTitle(view: AgentsView, agentName: string | null): string {
  switch (view.kind) {
    case "catalog":
      return view.catalog === "company" ? "Company agents" : "Shared with me";
    case "inbox":
      return "Inbox";
    case "watches":
      return "Watches";
    case "new":
      return "New agent";
    case "editor":
    case "home":
      return agentName ?? "Agent";
    default:
      return "Agents";
  }
}
