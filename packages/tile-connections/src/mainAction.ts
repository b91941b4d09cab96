import { isAccessDenied, type ConnectionReport } from "./report";

export type MainAction =
  | { kind: "disabled"; label: string }
  | { kind: "badge"; label: string }
  | { kind: "none" }
  | { kind: "link"; label: string; url: string };

const RECONNECT_STATUSES = new Set(["needs_reconnect", "ok", "refreshable", "degraded"]);

/** The GitLab token form shows for GitLab unless access is denied. */
export function showsTokenForm(report: ConnectionReport): boolean {
  return report.id === "gitlab" && !isAccessDenied(report);
}

/** The company-wide enable shows for the Zoom contact centre unless it is coming soon or access is denied. */
export function showsEnableForm(report: ConnectionReport): boolean {
  return report.id === "zoom-cx" && !report.comingSoon && !isAccessDenied(report);
}

export function showsDisconnect(report: ConnectionReport): boolean {
  return (
    report.canDisconnect &&
    !report.comingSoon &&
    report.status !== "unconfigured" &&
    report.section !== "always-on" &&
    !isAccessDenied(report)
  );
}

/** The panel's main action: the first rule that applies wins. */
export function mainAction(report: ConnectionReport): MainAction {
  if (report.comingSoon) return { kind: "disabled", label: "Coming soon" };
  if (report.status === "unconfigured") return { kind: "disabled", label: "Not available yet" };
  if (report.section === "always-on") return { kind: "badge", label: "Always on" };
  if (showsTokenForm(report) || showsEnableForm(report) || isAccessDenied(report)) return { kind: "none" };
  if (report.connectUrl === undefined) return { kind: "none" };
  const label = RECONNECT_STATUSES.has(report.status) ? "Reconnect" : report.connectVerb;
  return { kind: "link", label, url: report.connectUrl };
}

/** In a browser the gateway sends the user back to `returnTo` when the connect flow ends. */
export function browserConnectUrl(url: string, returnTo: string): string {
  const withReturn = new URL(url);
  withReturn.searchParams.set("return_to", returnTo);
  return withReturn.href;
}
